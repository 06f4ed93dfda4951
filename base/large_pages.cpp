/*
 * Advises the kernel to back the whole 2 MiB pages inside a buffer with huge pages.
 */
#include "quillet/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace quillet {

void askForLargePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
    if (bytes < 2 * Large) return;
    // The start rounds up and the end down, leaving neighbouring memory out: 5 MiB from address 1
    // MiB gives 2 to 6 MiB.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Large - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace quillet
