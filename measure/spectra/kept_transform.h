// The spectrum's transform and window kept on each thread for the next
// spectrum of the same length.
#pragma once

namespace quillet {

// Frees the calling thread's kept transform and window (another thread's go
// when that thread ends).
void releaseKeptTransform();

}  // namespace quillet
