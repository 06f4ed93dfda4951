// In-place selection of the k-th smallest value.
#pragma once

#include <cstdint>

#include "runtime/host_runtime.h"

namespace quillet {

// Rearranges a[0..n-1] (no NaN) so that a[k] (0-based) holds the k-th
// smallest value, every element before it is <= a[k] and every element after
// it is >= a[k]; returns a[k]. Partitions around the median of the first,
// middle and last elements of the active range; when the range fails to halve
// over two partition steps, the pivot becomes the median of the medians of
// groups of five from then on, which bounds the time linearly. No allocation.
// Polls the host's interrupt flag as it goes.
double quickselect(const CallContext* ctx, double* a, int32_t n, int32_t k);

}  // namespace quillet
