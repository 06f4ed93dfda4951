// Result forms shared by the computations and their adapters.
#pragma once

#include <cstdint>

namespace quillet {

// A result of one double whose extents the computation chooses: 1x1 with a
// value, or empty (0x0, 1x0 ...), in which case the value is not read.
struct SizedResult {
    double* value;
    int32_t dims[2];
};

}  // namespace quillet
