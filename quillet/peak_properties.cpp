/*
 * Checks the arguments of the prominence and width calls, allocates their result arrays and hands
 * both to the scans in peakBases and widthCrossings. The public calls check their options first,
 * then the peaks, and only then read samples at those indices. A width call without prominence
 * data first runs peakProminences and measures over what that returns. Results stay in the order
 * in which the caller gave the peaks; PeakOrder supplies the ascending order beside it.
 */
#include "quillet/peak_properties.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "quillet/kept_arrays_internal.h"
#include "quillet/options.h"
#include "quillet/peak_properties_internal.h"

namespace quillet {
namespace {

void requireIndices(SampleIndices peaks, std::size_t n) {
    for (std::size_t q = 0; q < peaks.size; ++q) {
        const std::int64_t p = peaks.data[q];
        if (p < 0 || static_cast<std::uint64_t>(p) >= n)
            throw OptionError("peaks", "hold indices of x (" + std::to_string(n) + " samples): peak " +
                                           std::to_string(p) + " is not a valid index for x");
    }
}

void requireProminenceData(Samples x, SampleIndices peaks, const ProminenceData& data) {
    const std::size_t k = peaks.size;
    if (data.prominences.size != k || data.leftBases.size != k || data.rightBases.size != k)
        throw OptionError("prominence_data",
                          "hold arrays as long as peaks (" + std::to_string(k) + "), not of " +
                              std::to_string(data.prominences.size) + ", " + std::to_string(data.leftBases.size) +
                              " and " + std::to_string(data.rightBases.size) +
                              " elements: arrays in `prominence_data` must have the same shape as `peaks`");
    const auto n = static_cast<std::int64_t>(x.size);
    for (std::size_t q = 0; q < k; ++q) {
        const std::int64_t p = peaks.data[q];
        const std::int64_t left = data.leftBases.data[q], right = data.rightBases.data[q];
        // The chain also proves 0 <= peak < n, so the width path reads x at the peaks without a
        // call of requireIndices.
        if (!(0 <= left && left <= p && p <= right && right < n))
            throw OptionError("prominence_data", "have 0 <= left base <= peak <= right base < " + std::to_string(n) +
                                                     " (prominence data is invalid for peak " + std::to_string(p) +
                                                     ")");
    }
}

}  // namespace

std::int64_t halfWindow(PeakWindow wlen, std::size_t n) {
    if (!wlen) return -1;
    requireOption(option::wlen, *wlen);
    const double half = std::floor(std::ceil(*wlen) / 2.0);
    // Compared as double before the cast, since a huge wlen would not fit the integer. With enough
    // samples wlen 3.2, 4 and 5 all give 2.
    return half >= static_cast<double>(n) ? -1 : static_cast<std::int64_t>(half);
}

PeakOrder::PeakOrder(SampleIndices peaks, std::size_t n) : peaks_(peaks), last_(static_cast<std::int64_t>(n) - 1) {
    const std::size_t k = peaks.size;
    // Equal neighbours count as sorted. Leaving bySample_ empty is what tells slot() that rank and
    // slot are the same.
    if (std::is_sorted(peaks.data, peaks.data + k)) return;
    std::vector<std::size_t> index(k);
    // Each index is read once into a copy: counting and placing must see the same value, or start
    // could lead past the end of bySample_.
    for (std::size_t q = 0; q < k; ++q) index[q] = static_cast<std::size_t>(at(q));
    // A stable counting sort: after the running sum start[i] is the number of peaks below sample
    // i, thus the first rank for that sample. Peaks {5, 2, 5} give bySample_ {1, 0, 2}.
    std::vector<std::size_t> start(n + 1, 0);
    for (std::size_t q = 0; q < k; ++q) ++start[index[q] + 1];
    for (std::size_t t = 1; t <= n; ++t) start[t] += start[t - 1];
    bySample_.resize(k);
    for (std::size_t q = 0; q < k; ++q) bySample_[start[index[q]]++] = q;
}

PeakProminences peakProminences(Samples x, SampleIndices peaks, PeakWindow wlen) {
    const std::int64_t half = halfWindow(wlen, x.size);
    requireIndices(peaks, x.size);
    const std::size_t k = peaks.size;
    PeakProminences out{keptResultArray<double>(k), keptResultArray<std::int64_t>(k), keptResultArray<std::int64_t>(k)};
    peakBases(x, peaks, half, out);
    return out;
}

PeakProminences foundPeakProminences(Samples x, const ResultArray<std::int64_t>& peaks, std::int64_t half) {
    const std::size_t k = peaks.size();
    PeakProminences out{unsetKeptResultArray<double>(k), unsetKeptResultArray<std::int64_t>(k),
                        unsetKeptResultArray<std::int64_t>(k)};
    peakBases(x, peaks, half, out);
    return out;
}

PeakWidths peakWidths(Samples x, SampleIndices peaks, double relHeight, ProminenceData prominenceData) {
    requireOption(option::relHeight, relHeight);
    requireProminenceData(x, peaks, prominenceData);
    const std::size_t k = peaks.size;
    PeakWidths out{keptResultArray<double>(k), keptResultArray<double>(k), keptResultArray<double>(k),
                   keptResultArray<double>(k)};
    const PeakOrder order(peaks, x.size);
    // Here q is a slot, not a rank, so heights line up with the caller's arrays. A peak of 10 with
    // prominence 4 and relHeight 0.5 has its line at 8.
    for (std::size_t q = 0; q < k; ++q)
        out.widthHeights[q] = x.data[order.at(q)] - prominenceData.prominences.data[q] * relHeight;
    widthCrossings(x, order, out.widthHeights.data(), prominenceData.leftBases.data, prominenceData.rightBases.data,
                   out.leftIps.data(), out.rightIps.data());
    for (std::size_t q = 0; q < k; ++q) {
        // Set after the crossings are found, since widthCrossings writes a number for each slot;
        // the NaN then carries into the width.
        if (x.data[order.at(q)] == INFINITY) out.leftIps[q] = out.rightIps[q] = NAN;
        out.widths[q] = out.rightIps[q] - out.leftIps[q];
    }
    return out;
}

PeakWidths peakWidths(Samples x, SampleIndices peaks, double relHeight, PeakWindow wlen) {
    requireOption(option::relHeight, relHeight);
    // The temporary prominences live until this statement ends, so the views lent from them stay
    // valid throughout the call.
    return peakWidths(x, peaks, relHeight, peakProminences(x, peaks, wlen));
}

}  // namespace quillet
