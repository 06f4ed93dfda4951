// The functions by meaning: the signal first, options in a struct with their
// defaults, results as named records, positions as 0-based indices. Options
// are checked before the call; a refused one throws OptionError naming it.
// A failed call throws Error.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "quillet/option_table.h"
#include "quillet/options.h"
#include "quillet/peak_properties.h"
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

// One end of the range of a peak property: open, one number, or one number
// per sample of x (a view that must outlive the call), read at each peak's
// index.
class PeakLimit {
public:
    PeakLimit() = default;
    PeakLimit(double value) : value_(value), set_(true) {}
    PeakLimit(Samples perSample) : perSample_(perSample), set_(true) {}
    bool open() const { return !set_; }
    const std::optional<Samples>& perSample() const { return perSample_; }
    double at(std::int64_t index) const { return perSample_ ? perSample_->data[index] : value_; }

private:
    double value_ = 0.0;
    std::optional<Samples> perSample_;
    bool set_ = false;
};

// A range of a peak property, both ends included: PeakRange{3.0} keeps
// properties of at least 3, PeakRange{{}, 20.0} at most 20, PeakRange{}
// every peak (the property is still computed). A peak whose property is
// NaN is kept only by a range open at both ends.
struct PeakRange {
    PeakRange() = default;
    PeakRange(PeakLimit least, PeakLimit most = {}) : min(std::move(least)), max(std::move(most)) {}
    PeakLimit min;
    PeakLimit max;
};

// The filters of findPeaks, applied in this order: plateauSize, minHeight,
// threshold, minDistance, prominence, width, then nPeaks and sort. Each is
// checked: NaN is refused everywhere, threshold, minDistance and relHeight
// must be >= 0, a per-sample limit must have one value per sample of x.
struct PeakOptions {
    // The flat top's length in samples (a peak that is no flat top: 1).
    std::optional<PeakRange> plateauSize;
    double minHeight = option::minHeight.number;  // a peak must be strictly higher
    double threshold = option::threshold.number;  // a peak must rise at least this much over both neighbours
    // Peaks at most this many samples apart (inclusive) are thinned: from the
    // highest down (of equal heights the earlier first), each peak kept
    // removes every other peak within minDistance of it. 0: none removed.
    double minDistance = option::minDistance.number;
    // peakProminences(x, indices, wlen) of the peaks left by the filters above.
    std::optional<PeakRange> prominence;
    // peakWidths(x, indices, relHeight, prominences) of the peaks left by the prominence filter.
    std::optional<PeakRange> width;
    PeakWindow wlen;        // the window of the prominences (see peakProminences)
    double relHeight = option::relHeight.number;  // the height of the widths, a part of the prominence below the peak
    std::optional<std::int64_t> nPeaks;  // most peaks kept, the first in `sort` order (>= 0)
    PeakSort sort = PeakSort::Location;  // by index ascending, or by height descending (stable)
};

// The flat tops of peaks: the run of equal samples that holds each peak.
struct PeakPlateaus {
    ResultArray<std::int64_t> plateauSizes;  // rightEdges - leftEdges + 1, in samples
    ResultArray<std::int64_t> leftEdges;     // 0-based index of the run's first sample (the peak's own index)
    ResultArray<std::int64_t> rightEdges;    // 0-based index of its last sample
};

// The peaks of x: local maxima (a flat top counts once, at its first sample;
// never the first or last sample) and every +Inf sample, whatever minHeight
// and threshold. A third of a noisy signal's samples can be peaks: the
// arrays are the call's own, handed over without a copy.
//
// The properties a filter asked for (a range open at both ends included) are
// computed and returned, aligned with the peaks: plateaus with plateauSize,
// prominences with prominence or width, widths with width. A +Inf peak has
// prominence +Inf and width NaN. zeroProminence and zeroWidth tell that a
// property computed before its filter was 0 (a window shorter than a flat
// top, a relHeight of 0).
struct Peaks {
    ResultArray<double> values;         // x at each peak
    ResultArray<std::int64_t> indices;  // 0-based positions in x
    std::optional<PeakPlateaus> plateaus;
    std::optional<PeakProminences> prominences;
    std::optional<PeakWidths> widths;
    bool zeroProminence = false;
    bool zeroWidth = false;
};

Peaks findPeaks(Samples x, const PeakOptions& options = {});

}  // namespace quillet
