#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/bilevel_rows.h"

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

// Pulse and transition metrics of a two-level waveform. stateLevels (2
// values) is read and written; the fixed results hold the rows of
// bilevel_row.
void BilevelMetrics(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                    double* stateLevels, const BilevelSettings& settings, double* result2, double* result3,
                    double* result4, DynArray<MeasureLine>* measureLines);

}  // namespace quillet
