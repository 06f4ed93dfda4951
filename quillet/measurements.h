// Convenience functions over the entry points: the arguments by meaning, the
// results as plain records.
#pragma once

#include <cmath>
#include <vector>

#include "quillet/values.h"

namespace quillet {

// The eight line statistics of `Statistics`.
struct LineStats {
    double yMax;
    double yMin;
    double xAtMax;       // x at the first position of yMax
    double xAtMin;       // x at the first position of yMin
    double peakToPeak;
    double meanValue;
    double medianValue;
    double rmsValue;
};

// Statistics of y; x supplies the abscissas of the extremes. Throws Error
// (for example for an empty y, or an x shorter than the position found).
LineStats statistics(const std::vector<double>& x, const std::vector<double>& y);

// The filters and the order of `FindPeaks`.
struct PeakOptions {
    double minHeight = -INFINITY;  // a peak must be strictly higher
    double threshold = 0.0;        // least rise over both neighbours
    double minDistance = 1.0;      // in samples
    double nPeaks = INFINITY;      // most peaks kept
    bool descend = false;          // order by height instead of by location
};

// Peak values and their 1-based locations in x (as doubles, the way the
// entry point returns them), in the chosen order.
struct Peaks {
    std::vector<double> values;
    std::vector<double> locations;
};

Peaks findPeaks(const std::vector<double>& x, const PeakOptions& options = {});

}  // namespace quillet
