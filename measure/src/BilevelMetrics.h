#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

struct BilevelSettings {
    bool enableAutoLevel;
    double pctTol;
    const double* pctRefLevels;  // 3 values
    double settlingSeekDuration;
    const double* xLim;  // 2 values
    bool enableAberrations;
    bool enableCycles;
    bool enableMeasureLines;
    double numMeasLines;
};

// The elements of the fixed results, as the computation writes them and the
// C++ API reads them.
namespace bilevel_row {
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
}  // namespace bilevel_row

// Pulse and transition metrics of a two-level waveform. stateLevels (2
// values) is read and written; the fixed results hold the rows of
// bilevel_row.
void BilevelMetrics(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                    double* stateLevels, const BilevelSettings& settings, double* result2, double* result3,
                    double* result4, DynArray<MeasureLine>* measureLines);

}  // namespace quillet
