// What the peak properties and findPeaks share: the order of the peaks, the
// window's rule, the two scans, and the peaks as the entry point finds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quillet/measurements.h"
#include "quillet/peak_properties.h"

namespace quillet {

// The peaks by sample index: the peak of rank r is peaks[slot(r)]. Peaks that
// come sorted (as findPeaks gives them) are their own order; any others are
// bucketed by index, O(n + k). The indices are checked before, but lent:
// each is read kept within x, so that indices another thread changes under
// the call give wrong peaks, never a read outside x.
class PeakOrder {
public:
    PeakOrder(SampleIndices peaks, std::size_t n);
    std::size_t size() const { return peaks_.size; }
    // The peaks came sorted: the rank of each is its slot.
    bool inSampleOrder() const { return bySample_.empty(); }
    std::size_t slot(std::size_t rank) const { return bySample_.empty() ? rank : bySample_[rank]; }
    std::int64_t index(std::size_t rank) const { return at(slot(rank)); }
    // The index of the peak in `slot`.
    std::int64_t at(std::size_t slot) const { return within(peaks_.data[slot]); }
    // An index read from the caller's arrays, kept within x.
    std::int64_t within(std::int64_t index) const { return index < 0 ? 0 : index > last_ ? last_ : index; }

private:
    SampleIndices peaks_;
    std::int64_t last_;
    std::vector<std::size_t> bySample_;  // empty: sorted already
};

// The record seen from one side of its peaks: as it is (the left side lies at
// lower positions) or mirrored (position t is sample n-1-t), so that one scan
// from position 0 up serves both sides.
template <bool Mirrored>
struct SideView {
    const double* x;
    std::int64_t n;
    double at(std::int64_t t) const { return x[Mirrored ? n - 1 - t : t]; }
    std::int64_t sample(std::int64_t t) const { return Mirrored ? n - 1 - t : t; }
    // The peak of the r-th rank in the view's order.
    static std::size_t rank(const PeakOrder& order, std::size_t r) { return Mirrored ? order.size() - 1 - r : r; }
};

// Samples the scans take between two polls of the interrupt request (a power of 2).
constexpr std::int64_t PollBlock = std::int64_t{1} << 16;

// Half the window of the bases: wlen rounded up to a whole number, halved and
// rounded down; -1 for none or one wider than n samples. OptionError "wlen"
// for NaN, infinity or a value of 1 or less.
std::int64_t halfWindow(PeakWindow wlen, std::size_t n);

// The prominences and bases of the peaks (valid indices of x) into `out`,
// whose arrays are as long as peaks.
void peakBases(Samples x, SampleIndices peaks, std::int64_t half, PeakProminences& out);

// The prominences and bases of peaks that findPeaks found in x (strictly
// increasing indices of x, its own arrays), with the half window: no check,
// and the arrays left unset, as every element is written.
PeakProminences foundPeakProminences(Samples x, const ResultArray<std::int64_t>& peaks, std::int64_t half);

// Where the width line of each peak ends on either side, by slot: the
// interpolated crossings of `heights` (NaN: the peak itself) within the bases.
void widthCrossings(Samples x, const PeakOrder& order, const double* heights, const std::int64_t* leftBases,
                    const std::int64_t* rightBases, double* leftIps, double* rightIps);

// The peaks of x by the entry point alone: height, threshold, distance,
// count and order (the options checked).
Peaks entryPointPeaks(Samples x, const PeakOptions& options);

// The peaks of x with the property filters too, in their order: plateau
// size, height, threshold, distance, prominence, width, then count and order.
Peaks peaksWithProperties(Samples x, const PeakOptions& options);

}  // namespace quillet
