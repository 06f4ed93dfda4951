// The entry-point table as the tests expect it, written out on its own so
// that the tests check the module's table instead of reading it.
#pragma once

#include <cstdint>

namespace quillet::test {

struct ExpectedEntryPoint {
    const char* name;
    int32_t inputs;   // exact, after the name
    int32_t outputs;  // largest result count
};

inline constexpr ExpectedEntryPoint expectedEntryPoints[] = {
    {"FindPeaks", 11, 2}, {"BilevelMetrics", 12, 5},     {"computeChannelPower", 4, 5},
    {"OBW", 5, 3},        {"ACPR", 9, 2},                {"HarmonicDistortion", 7, 6},
    {"ImodDistortion", 6, 5}, {"Statistics", 2, 8},
};

}  // namespace quillet::test
