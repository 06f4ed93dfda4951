// The functions by meaning: the signal first, options in a struct with their
// defaults, results as named records, positions as 0-based indices. Options
// are checked before the call; a refused one throws OptionError naming it.
// A failed call throws Error.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "quillet/options.h"
#include "quillet/result_array.h"
#include "quillet/samples.h"

namespace quillet {

// The line statistics of y. Units: those of y, except xAtMax and xAtMin (x).
struct LineStats {
    double yMax;        // largest y, NaN ignored (NaN when every y is NaN)
    double yMin;        // smallest y, NaN ignored
    double xAtMax;      // x at the first position of yMax
    double xAtMin;      // x at the first position of yMin
    double peakToPeak;  // yMax - yMin
    double mean;        // sum of y / n, left to right (NaN when y holds a NaN)
    double median;      // median of y (NaN when y holds a NaN)
    double rms;         // sqrt(sum of y*y / n) (NaN when y holds a NaN)
};

// Statistics of y with the abscissa x (same length as y; without it, the
// 0-based sample index). An empty y throws OptionError for "y"; an x of
// another length throws OptionError for "x".
LineStats statistics(Samples y);
LineStats statistics(Samples y, Samples x);

enum class PeakSort { Location, Descend };

// The filters of findPeaks, applied in this order. Each is checked:
// NaN is refused everywhere, threshold and minDistance must be >= 0.
struct PeakOptions {
    double minHeight = -INFINITY;  // a peak must be strictly higher
    double threshold = 0.0;        // a peak must rise at least this much over both neighbours
    // Peaks at most this many samples apart (inclusive) are thinned: from the
    // highest down (of equal heights the earlier first), each peak kept
    // removes every other peak within minDistance of it. 0: none removed.
    double minDistance = 0.0;
    std::optional<std::int64_t> nPeaks;  // most peaks kept, the first in `sort` order (>= 0)
    PeakSort sort = PeakSort::Location;  // by index ascending, or by height descending (stable)
};

// The peaks of x: local maxima (a flat top counts once, at its first sample;
// never the first or last sample) and every +Inf sample, whatever minHeight
// and threshold. A third of a noisy signal's samples can be peaks: the
// arrays are the call's own, handed over without a copy.
struct Peaks {
    ResultArray<double> values;         // x at each peak
    ResultArray<std::int64_t> indices;  // 0-based positions in x
};

Peaks findPeaks(Samples x, const PeakOptions& options = {});

}  // namespace quillet
