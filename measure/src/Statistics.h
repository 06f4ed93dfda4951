#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

struct LineStatistics {
    double yMax;
    double yMin;
    double xAtMax;
    double xAtMin;
    double peakToPeak;
    double meanValue;
    double medianValue;
    double rmsValue;
};

// Extremes with their abscissas, span, mean, median and RMS of lineYData.
void Statistics(const CallContext* ctx, const DynArray<double>* lineXData, const DynArray<double>* lineYData,
                LineStatistics* result);

}  // namespace quillet
