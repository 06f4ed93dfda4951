// The level-1 dot product, by the BLAS.
#pragma once

#include <cstdint>

#include "runtime/host_runtime.h"

namespace quillet {

// x(1) * y(1) + ... + x(n) * y(n) by the BLAS ddot with unit strides; 0 for
// n = 0. The BLAS chooses the order of the additions. Lengths that differ
// raise "ORVEX:dot:InputSizeMismatch" (no argument).
double dot(const CallContext* ctx, const double* x, int32_t nx, const double* y, int32_t ny);

}  // namespace quillet
