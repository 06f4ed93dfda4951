// The bases of peaks in O(n + k): one scan of each side with a monotonic
// stack that carries the lows between the samples it holds.
#include <cmath>
#include <memory>

#include "quillet/call.h"
#include "quillet/peak_properties_internal.h"

namespace quillet {
namespace {

// The stretches between consecutive anchors: the record's ends and the peaks,
// in sample order. A valley (a stretch that only falls and then only rises
// from one anchor to the next, with no NaN) holds no sample that ends a
// level line from a peak where one of its anchors would not end it first,
// and no base but its lowest sample: the scans read that sample alone.
struct Stretches {
    // An anchor, and the lowest sample of the stretch after it, the first
    // and the last of equal ones: NoSample when the next anchor is its
    // neighbour, NoValley for a stretch that is no valley. One block for all.
    struct After {
        std::int64_t anchor;
        std::int64_t firstLow;
        std::int64_t lastLow;
    };
    std::vector<After> after;  // by anchor, ascending and distinct
    static constexpr std::int64_t NoSample = -1;
    static constexpr std::int64_t NoValley = -2;
};

Stretches stretchesOf(Samples x, const PeakOrder& order) {
    Stretches s;
    const auto n = static_cast<std::int64_t>(x.size);
    s.after.reserve(order.size() + 2);
    s.after.push_back({0, Stretches::NoSample, Stretches::NoSample});
    for (std::size_t r = 0; r < order.size(); ++r)
        if (order.index(r) > s.after.back().anchor)
            s.after.push_back({order.index(r), Stretches::NoSample, Stretches::NoSample});
    if (s.after.back().anchor != n - 1) s.after.push_back({n - 1, Stretches::NoSample, Stretches::NoSample});
    const double* v = x.data;
    for (std::size_t j = 0; j + 1 < s.after.size(); ++j) {
        const std::int64_t a = s.after[j].anchor, b = s.after[j + 1].anchor;
        bool rose = v[a + 1] > v[a];
        bool fellAfterRising = false, nan = std::isnan(v[a]) || std::isnan(v[b]);
        std::int64_t first = Stretches::NoSample, last = Stretches::NoSample;
        double low = INFINITY;
        for (std::int64_t i = a + 1; i < b; ++i) {
            const double u = v[i], next = v[i + 1];
            nan |= std::isnan(u);
            first = u < low || first < 0 ? i : first;
            last = u <= low || last < 0 ? i : last;
            low = u < low ? u : low;
            fellAfterRising |= rose & (next < u);
            rose |= next > u;
        }
        const bool valley = !fellAfterRising && !nan;
        s.after[j].firstLow = valley ? first : Stretches::NoValley;
        s.after[j].lastLow = valley ? last : Stretches::NoValley;
    }
    return s;
}

// The lowest sample of [t - half, t] for each peak t of the view, of equal
// ones the nearest to t, by rank in the view: a sliding minimum.
template <bool Mirrored>
std::vector<std::int64_t> windowLows(const SideView<Mirrored>& view, const PeakOrder& order, std::int64_t half) {
    std::vector<std::int64_t> lows(order.size());
    std::vector<std::int64_t> window;  // positions of rising values; the low at `front`
    std::size_t front = 0;
    std::size_t r = 0;
    for (std::int64_t t = 0; t < view.n && r < order.size(); ++t) {
        const double v = view.at(t);
        while (window.size() > front && view.at(window.back()) >= v) window.pop_back();
        window.push_back(t);
        if (front >= window.size()) front = window.size() - 1;
        while (window[front] < t - half) ++front;
        for (; r < order.size() && view.sample(order.index(view.rank(order, r))) == t; ++r) lows[r] = window[front];
    }
    return lows;
}

// The base of every peak on the near side of the view: the lowest sample
// from the peak back to (not including) the nearest strictly higher sample
// (or NaN), or to the window's edge; of equal lows the nearest to the peak.
// A stack of the samples not yet passed by a higher or equal one carries the
// low of the stretch each one ended, so that a new sample gathers the lows of
// those it passes in O(1) amortised. It takes the anchors, and of each
// stretch between them its lowest sample (a valley) or every sample. With a
// window, a sliding minimum answers for a peak whose stretch is wider.
// Writes the index of each base by slot, and hands its value to takeLow(slot, value).
template <bool Mirrored, class TakeLow>
void basesOnNearSide(Samples x, const Stretches& s, const PeakOrder& order, std::int64_t half, std::int64_t* indices,
                     TakeLow takeLow) {
    const SideView<Mirrored> view{x.data, static_cast<std::int64_t>(x.size)};
    // The stack as parallel arrays: a sample's value and position, and the
    // low of the stretch from the entry below it. Left uninitialised: only
    // the pages the stack grows into are touched.
    const std::unique_ptr<double[]> values(new double[x.size]), lowValues(new double[x.size]);
    const std::unique_ptr<std::int64_t[]> positions(new std::int64_t[x.size]), lowPositions(new std::int64_t[x.size]);
    std::size_t top = 0;
    std::int64_t pushed = 0;
    const auto push = [&](std::int64_t t, double v, double lowValue, std::int64_t lowPosition) {
        if ((++pushed & (PollBlock - 1)) == 0) throwIfInterrupted("peakProminences");
        while (top > 0 && values[top - 1] <= v) {
            --top;
            const bool lower = lowValues[top] < lowValue;
            lowPosition = lower ? lowPositions[top] : lowPosition;
            lowValue = lower ? lowValues[top] : lowValue;
        }
        values[top] = v;
        positions[top] = t;
        lowValues[top] = lowValue;
        lowPositions[top] = lowPosition;
        ++top;
    };
    const std::vector<std::int64_t> windowed = half >= 0 ? windowLows(view, order, half) : std::vector<std::int64_t>();
    const std::size_t count = s.after.size();
    const auto anchorAt = [&](std::size_t j) { return view.sample(s.after[Mirrored ? count - 1 - j : j].anchor); };
    std::size_t r = 0;
    for (std::size_t j = 0; j < count && r < order.size(); ++j) {
        const std::int64_t t = anchorAt(j);
        const double v = view.at(t);
        double lowValue = v;
        std::int64_t lowPosition = t;
        if (j > 0) {
            const std::size_t between = Mirrored ? count - 1 - j : j - 1;
            const std::int64_t lowest = Mirrored ? s.after[between].firstLow : s.after[between].lastLow;
            if (lowest == Stretches::NoValley) {
                for (std::int64_t u = anchorAt(j - 1) + 1; u < t; ++u) push(u, view.at(u), view.at(u), u);
            } else if (lowest != Stretches::NoSample && x.data[lowest] < v) {
                lowValue = x.data[lowest];
                lowPosition = view.sample(lowest);
            }
        }
        push(t, v, lowValue, lowPosition);
        const std::int64_t higher = top < 2 ? -1 : positions[top - 2];
        for (; r < order.size(); ++r) {
            const std::size_t rank = view.rank(order, r);
            if (view.sample(order.index(rank)) != t) break;
            const bool windowCuts = half >= 0 && higher + 1 < t - half;
            const std::int64_t base = windowCuts ? windowed[r] : lowPositions[top - 1];
            indices[order.slot(rank)] = view.sample(base);
            takeLow(order.slot(rank), view.at(base));
        }
    }
}

}  // namespace

void peakBases(Samples x, SampleIndices peaks, std::int64_t half, PeakProminences& out) {
    if (peaks.size == 0) return;
    const PeakOrder order(peaks, x.size);
    const Stretches stretches = stretchesOf(x, order);
    // The left lows wait in the prominences' own array for the right ones.
    double* const prominences = out.prominences.data();
    basesOnNearSide<false>(x, stretches, order, half, out.leftBases.data(),
                           [&](std::size_t slot, double low) { prominences[slot] = low; });
    basesOnNearSide<true>(x, stretches, order, half, out.rightBases.data(), [&](std::size_t slot, double low) {
        const double peak = x.data[order.at(slot)];
        const double contour = prominences[slot] > low ? prominences[slot] : low;
        prominences[slot] = peak == INFINITY ? INFINITY : peak - contour;
    });
}

}  // namespace quillet
