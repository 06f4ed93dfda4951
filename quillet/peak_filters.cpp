// findPeaks with the property filters: the entry point finds the peaks and
// applies height and threshold (and distance, when no plateau filter comes
// before it); the plateau, prominence and width filters run here, each over
// the peaks the filters before it left; count and order come last.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "quillet/kept_arrays_internal.h"
#include "quillet/peak_properties_internal.h"

namespace quillet {
namespace {

template <class T>
ResultArray<T> gathered(const ResultArray<T>& values, const KeptVector<std::size_t>& order) {
    ResultArray<T> out = unsetKeptResultArray<T>(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) out[i] = values[order[i]];
    return out;
}

// The peaks at `order` (positions into the peaks), with their properties.
void selectPeaks(Peaks& peaks, const KeptVector<std::size_t>& order) {
    peaks.values = gathered(peaks.values, order);
    peaks.indices = gathered(peaks.indices, order);
    if (auto& p = peaks.plateaus)
        *p = {gathered(p->plateauSizes, order), gathered(p->leftEdges, order), gathered(p->rightEdges, order)};
    if (auto& p = peaks.prominences)
        *p = {gathered(p->prominences, order), gathered(p->leftBases, order), gathered(p->rightBases, order)};
    if (auto& w = peaks.widths)
        *w = {gathered(w->widths, order), gathered(w->widthHeights, order), gathered(w->leftIps, order),
              gathered(w->rightIps, order)};
}

// The elements of `values` where `kept` is 1, `count` of them. Each element
// is written and counted only when kept: no branch on the mask, which noise
// makes a coin toss; the one slot past the end takes the last unkept ones.
template <class T>
ResultArray<T> kept(const ResultArray<T>& values, const KeptVector<unsigned char>& keep, std::size_t count) {
    void* block = host::takeBlock((count + 1) * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    ResultArray<T> out(static_cast<T*>(block), count, host::returnTakenBlock);
    T* const to = out.data();
    std::size_t at = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        to[at] = values[i];
        at += keep[i];
    }
    return out;
}

// The peaks where `keep` is 1, `count` of them, with their properties.
void keepPeaks(Peaks& peaks, const KeptVector<unsigned char>& keep, std::size_t count) {
    peaks.values = kept(peaks.values, keep, count);
    peaks.indices = kept(peaks.indices, keep, count);
    if (auto& p = peaks.plateaus)
        *p = {kept(p->plateauSizes, keep, count), kept(p->leftEdges, keep, count), kept(p->rightEdges, keep, count)};
    if (auto& p = peaks.prominences)
        *p = {kept(p->prominences, keep, count), kept(p->leftBases, keep, count), kept(p->rightBases, keep, count)};
    if (auto& w = peaks.widths)
        *w = {kept(w->widths, keep, count), kept(w->widthHeights, keep, count), kept(w->leftIps, keep, count),
              kept(w->rightIps, keep, count)};
}

// Keeps the peaks whose property lies within the range (both ends included).
template <class T>
void keepWithin(Peaks& peaks, const PeakRange& range, const ResultArray<T>& property) {
    KeptVector<unsigned char> keep(property.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < property.size(); ++i) {
        const auto value = static_cast<double>(property[i]);
        const std::int64_t at = peaks.indices[i];
        const bool within =
            (range.min.open() || range.min.at(at) <= value) & (range.max.open() || value <= range.max.at(at));
        keep[i] = within;
        count += within;
    }
    if (count != property.size()) keepPeaks(peaks, keep, count);
}

// The run of equal samples that holds each peak (sorted by index). A finite
// peak is its run's first sample; consecutive +Inf peaks share their run.
PeakPlateaus plateausOf(Samples x, const ResultArray<std::int64_t>& indices) {
    const std::size_t k = indices.size();
    PeakPlateaus out{ResultArray<std::int64_t>(k), ResultArray<std::int64_t>(k), ResultArray<std::int64_t>(k)};
    const auto n = static_cast<std::int64_t>(x.size);
    std::int64_t left = -1, right = -1;
    for (std::size_t i = 0; i < k; ++i) {
        const std::int64_t p = indices[i];
        if (p > right) {
            const double v = x.data[p];
            for (left = p; left > 0 && x.data[left - 1] == v;) --left;
            for (right = p; right + 1 < n && x.data[right + 1] == v;) ++right;
        }
        out.leftEdges[i] = left;
        out.rightEdges[i] = right;
        out.plateauSizes[i] = right - left + 1;
    }
    return out;
}

// The distance step of the entry point over the peaks left by the plateau
// filter: on a record of -Inf but at those peaks, the peaks are the same
// (no two are neighbours, but for +Inf samples, which stay peaks) with the
// same heights.
void thinByDistance(Samples x, Peaks& peaks, double minDistance) {
    std::vector<double> alone(x.size, -INFINITY);
    for (std::size_t i = 0; i < peaks.indices.size(); ++i) alone[peaks.indices[i]] = peaks.values[i];
    PeakOptions distance;
    distance.minDistance = minDistance;
    const Peaks thinned = entryPointPeaks(alone, distance);
    KeptVector<std::size_t> kept;
    kept.reserve(thinned.indices.size());
    std::size_t i = 0;
    for (const std::int64_t index : thinned.indices) {
        while (i < peaks.indices.size() && peaks.indices[i] != index) ++i;
        if (i == peaks.indices.size()) break;
        kept.push_back(i);
    }
    selectPeaks(peaks, kept);
}

// nPeaks and sort: the first peaks by index, or by height from the highest
// (of equal heights the earlier first).
void orderAndLimit(Peaks& peaks, const PeakOptions& options) {
    const bool limited = options.nPeaks && static_cast<std::uint64_t>(*options.nPeaks) < peaks.values.size();
    if (options.sort != PeakSort::Descend && !limited) return;
    KeptVector<std::size_t> order(peaks.values.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (options.sort == PeakSort::Descend)
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return peaks.values[a] > peaks.values[b]; });
    if (limited) order.resize(static_cast<std::size_t>(*options.nPeaks));
    selectPeaks(peaks, order);
}

bool anyZero(const ResultArray<double>& values) {
    return std::any_of(values.begin(), values.end(), [](double v) { return v == 0.0; });
}

}  // namespace

Peaks peaksWithProperties(Samples x, const PeakOptions& options) {
    PeakOptions found;
    found.minHeight = options.minHeight;
    found.threshold = options.threshold;
    if (!options.plateauSize) found.minDistance = options.minDistance;
    Peaks peaks = entryPointPeaks(x, found);
    if (options.plateauSize) {
        peaks.plateaus = plateausOf(x, peaks.indices);
        keepWithin(peaks, *options.plateauSize, peaks.plateaus->plateauSizes);
        if (options.minDistance >= 1.0) thinByDistance(x, peaks, options.minDistance);
    }
    if (options.prominence || options.width) {
        peaks.prominences = foundPeakProminences(x, peaks.indices, halfWindow(options.wlen, x.size));
        peaks.zeroProminence = anyZero(peaks.prominences->prominences);
    }
    if (options.prominence) keepWithin(peaks, *options.prominence, peaks.prominences->prominences);
    if (options.width) {
        peaks.widths = peakWidths(x, peaks.indices, options.relHeight, *peaks.prominences);
        peaks.zeroWidth = anyZero(peaks.widths->widths);
        keepWithin(peaks, *options.width, peaks.widths->widths);
    }
    orderAndLimit(peaks, options);
    return peaks;
}

}  // namespace quillet
