// The rows of BilevelMetrics' fixed results, shared by the computation that
// writes them, the gateway that exports them and the C++ API that reads
// them; it includes nothing of the module.
#pragma once

#include <cstdint>

namespace quillet::bilevel_row {

// Result 2: the levels and the transitions by direction.
enum Transitions : int32_t {
    UpperLevel,
    LowerLevel,
    Amplitude,
    RisingCount,
    RiseTime,
    RiseSlewRate,
    FallingCount,
    FallTime,
    FallSlewRate,
    TransitionsSize
};
// Result 3: the aberrations, percentages of the amplitude. A falling
// transition's undershoot lies above the lower level, its overshoot below.
enum Aberrations : int32_t {
    RisePreshoot,
    RiseOvershoot,
    RiseUndershoot,
    RiseSettlingTime,
    FallPreshoot,
    FallUndershoot,
    FallOvershoot,
    FallSettlingTime,
    AberrationsSize
};
// Result 4: the cycles.
enum Cycles : int32_t {
    Period,
    Frequency,
    PositivePulseCount,
    PositivePulseWidth,
    PositiveDutyCycle,
    NegativePulseCount,
    NegativePulseWidth,
    NegativeDutyCycle,
    CyclesSize
};

}  // namespace quillet::bilevel_row
