// Large buffers of the front end in 2 MiB pages where the system gives them
// on request: a page fault fills 512 times as much as a 4 KiB one, and such
// a buffer is given back in milliseconds instead of a tenth of a second for
// 800 MB.
#pragma once

#include <cstddef>

namespace quillet {

// Asks the system to back the whole 2 MiB pages inside [data, data + bytes)
// with large pages, before they are first written; buffers under 4 MiB are
// left as they are. Only advice: where there are no large pages nothing
// changes.
void askForLargePages(void* data, std::size_t bytes);

}  // namespace quillet
