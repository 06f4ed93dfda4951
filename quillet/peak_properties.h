// The prominence and the width of peaks, as scipy.signal.peak_prominences and
// peak_widths define them (the same values, bit for bit, for the same
// peaks), computed in O(n + k log n) for k peaks of n samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "quillet/option_table.h"
#include "quillet/result_array.h"
#include "quillet/samples.h"

namespace quillet {

// A read-only view of 0-based sample indices (lent to the call).
struct SampleIndices {
    SampleIndices(const std::vector<std::int64_t>& values) : data(values.data()), size(values.size()) {}
    SampleIndices(const ResultArray<std::int64_t>& values) : data(values.data()), size(values.size()) {}
    SampleIndices(const std::int64_t* first, std::size_t count) : data(first), size(count) {}
    const std::int64_t* data;
    std::size_t size;
};

// The prominence of a peak p: x[p] less its lowest contour line, the higher
// of its two bases. From p a level line runs outwards on each side until a
// sample strictly higher than x[p] (or NaN), the record's end or the window's
// edge; a base is the lowest sample on that stretch (p included), of equal
// ones the nearest to p. A sample of +Inf has prominence +Inf.
struct PeakProminences {
    ResultArray<double> prominences;       // units of x; 0 for a sample that is no maximum
    ResultArray<std::int64_t> leftBases;   // 0-based index of the left base
    ResultArray<std::int64_t> rightBases;  // 0-based index of the right base
};

// The width of a peak p at the height x[p] - prominence * relHeight: from p
// a line at that height runs outwards on each side while the samples are
// above it, at most to the base; where it ends between two samples, the
// crossing is linearly interpolated. A sample of +Inf has no width (NaN).
struct PeakWidths {
    ResultArray<double> widths;        // rightIps - leftIps, in samples
    ResultArray<double> widthHeights;  // the height of the line, units of x
    ResultArray<double> leftIps;       // interpolated left crossing, a fractional sample index
    ResultArray<double> rightIps;      // interpolated right crossing
};

// The window of the bases: wlen samples centred on the peak (rounded up to a
// whole number; an even one reaches as far as the next odd one). It must be
// larger than 1 and finite; none: the whole record.
using PeakWindow = std::optional<double>;

// Every index of `peaks` must be one of x (OptionError "peaks" otherwise);
// they may come in any order and repeat.
PeakProminences peakProminences(Samples x, SampleIndices peaks, PeakWindow wlen = {});

// The prominences and bases a width is measured over: those of
// peakProminences, or three arrays of the caller's (lent to the call).
struct ProminenceData {
    ProminenceData(const PeakProminences& p) : prominences(p.prominences), leftBases(p.leftBases), rightBases(p.rightBases) {}
    ProminenceData(Samples p, SampleIndices left, SampleIndices right) : prominences(p), leftBases(left), rightBases(right) {}
    Samples prominences;
    SampleIndices leftBases;
    SampleIndices rightBases;
};

// relHeight >= 0. With `prominenceData` (three arrays as long as peaks, and
// 0 <= leftBase <= peak <= rightBase < x.size for each peak) the widths are
// measured over those bases and prominences; without, over those of
// peakProminences(x, peaks, wlen).
PeakWidths peakWidths(Samples x, SampleIndices peaks, double relHeight, ProminenceData prominenceData);
PeakWidths peakWidths(Samples x, SampleIndices peaks, double relHeight = option::relHeight.number, PeakWindow wlen = {});

}  // namespace quillet
