// The bases of peaks in O(n + k): one scan of each side with a monotonic
// stack that carries the lows between the samples it holds.
#include <cmath>

#include "quillet/call.h"
#include "quillet/kept_arrays_internal.h"
#include "quillet/peak_properties_internal.h"

namespace quillet {
namespace {

// The stretches between consecutive anchors: the record's ends and the peaks,
// in sample order. A valley (a stretch that only falls and then only rises
// from one anchor to the next, with no NaN) holds no sample that ends a
// level line from a peak where one of its anchors would not end it first,
// and no base but its lowest sample: the scans read that sample alone.
struct Stretch {
    bool valley;
    // Its lowest sample, the first and the last of equal ones; NoSample when
    // the anchors are neighbours.
    std::int64_t firstLow;
    std::int64_t lastLow;
};
constexpr std::int64_t NoSample = -1;
// What the scan of the left sides keeps of a stretch for that of the right
// sides: its first low, or NoValley.
constexpr std::int64_t NoValley = -2;

// The stretch between the anchors a < b.
__attribute__((always_inline)) inline Stretch stretchBetween(const double* v, std::int64_t a, std::int64_t b) {
    bool rose = v[a + 1] > v[a];
    bool fellAfterRising = false, nan = std::isnan(v[a]) || std::isnan(v[b]);
    std::int64_t first = NoSample, last = NoSample;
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
    return {!fellAfterRising && !nan, first, last};
}

// The lowest sample of [t - half, t] for each peak t of the view, of equal
// ones the nearest to t, by rank in the view: a sliding minimum.
template <bool Mirrored>
KeptVector<std::int64_t> windowLows(const SideView<Mirrored>& view, const PeakOrder& order, std::int64_t half) {
    KeptVector<std::int64_t> lows(order.size());
    KeptVector<std::int64_t> window;  // positions of rising values; the low at `front`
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
// those it passes in O(1) amortised. It takes the anchors (0, the peaks, the
// record's end, in the view's order), and of each stretch between them its
// lowest sample (a valley) or every sample. With a window, a sliding minimum
// answers for a peak whose stretch is wider.
//
// The left sides' scan finds the stretches and keeps their first lows in
// `firstLows`; the right sides' scan, mirrored, reads them back from the last.
// Writes the index of each base by slot, and hands its value to takeLow(slot, value).
template <bool Mirrored, class TakeLow>
void basesOnNearSide(Samples x, const PeakOrder& order, std::int64_t half, KeptVector<std::int64_t>& firstLows,
                     std::int64_t* indices, TakeLow takeLow) {
    const SideView<Mirrored> view{x.data, static_cast<std::int64_t>(x.size)};
    struct Entry {
        Entry() {}  // left unwritten: a stack as deep as every anchor touches only the pages it uses
        Entry(double v, std::int64_t t, double low, std::int64_t at)
            : value(v), position(t), lowValue(low), lowPosition(at) {}
        double value;
        std::int64_t position;
        double lowValue;  // of the stretch from the entry below, up to this one
        std::int64_t lowPosition;
    };
    // The entries below `depth` of a plain array, which pops and pushes in
    // less time than a vector's pop_back and push_back (measured on noise).
    KeptVector<Entry> stack(order.size() + 2);
    std::size_t depth = 0;
    std::int64_t pushed = 0;
    const auto push = [&](std::int64_t t, double v, double lowValue, std::int64_t lowPosition)
        __attribute__((always_inline)) {
        if ((++pushed & (PollBlock - 1)) == 0) throwIfInterrupted("peakProminences");
        Entry* const entries = stack.data();
        while (depth > 0 && entries[depth - 1].value <= v) {
            const Entry& top = entries[depth - 1];
            const bool lower = top.lowValue < lowValue;
            lowPosition = lower ? top.lowPosition : lowPosition;
            lowValue = lower ? top.lowValue : lowValue;
            --depth;
        }
        if (depth == stack.size()) stack.resize(2 * depth);
        stack[depth++] = Entry(v, t, lowValue, lowPosition);
    };
    const KeptVector<std::int64_t> windowed = half >= 0 ? windowLows(view, order, half) : KeptVector<std::int64_t>();
    const std::size_t k = order.size();
    const auto positionOf = [&](std::size_t r) { return view.sample(order.index(view.rank(order, r))); };
    std::size_t stretches = 0;  // passed so far
    std::size_t r = 0;
    for (std::int64_t previous = -1;;) {
        while (r < k && positionOf(r) <= previous) ++r;  // only where the peaks changed under the call
        if (Mirrored && r == k) break;
        const std::int64_t t = previous < 0 ? 0 : r < k ? positionOf(r) : view.n - 1;
        double lowValue = view.at(t);
        std::int64_t lowPosition = t;
        if (previous >= 0) {
            std::int64_t lowest = NoValley;
            if constexpr (Mirrored) {
                if (stretches < firstLows.size()) lowest = firstLows[firstLows.size() - 1 - stretches];
            } else {
                const Stretch s = stretchBetween(x.data, previous, t);
                firstLows.push_back(s.valley ? s.firstLow : NoValley);
                lowest = s.valley ? s.lastLow : NoValley;
            }
            ++stretches;
            if (r == k) break;  // the last stretch, kept for the right sides
            if (lowest == NoValley) {
                for (std::int64_t u = previous + 1; u < t; ++u) push(u, view.at(u), view.at(u), u);
            } else if (lowest != NoSample && x.data[lowest] < lowValue) {
                lowValue = x.data[lowest];
                lowPosition = view.sample(lowest);
            }
        }
        push(t, view.at(t), lowValue, lowPosition);
        const std::int64_t higher = depth < 2 ? -1 : stack[depth - 2].position;
        for (; r < k && positionOf(r) == t; ++r) {
            const bool windowCuts = half >= 0 && higher + 1 < t - half;
            const std::int64_t base = windowCuts ? windowed[r] : stack[depth - 1].lowPosition;
            const std::size_t slot = order.slot(view.rank(order, r));
            indices[slot] = view.sample(base);
            takeLow(slot, view.at(base));
        }
        if (t == view.n - 1) break;
        previous = t;
    }
}

// The lowest sample of a run of samples and where it lies: `nearLeft` is the
// first of equal lows, `nearRight` the last (-1: no sample yet).
struct Low {
    double value;
    std::int64_t nearLeft;
    std::int64_t nearRight;
};
constexpr Low NoLow{INFINITY, NoSample, NoSample};

// `a` with `b` further right: the lower of the two, of equal ones each end
// of the run taking its nearest. NoLow is above every low of a record
// without +inf samples.
Low joined(const Low& a, const Low& b) {
    return {a.value <= b.value ? a.value : b.value, a.value <= b.value ? a.nearLeft : b.nearLeft,
            b.value <= a.value ? b.nearRight : a.nearRight};
}

// The bases of peaks given in order of their indices, without a window, in
// one scan of both sides at once, where every stretch between anchors is a
// valley (as between the peaks findPeaks gives): false, and the results left
// to the two scans of basesOnNearSide, as soon as a stretch is none, a peak
// is repeated or an anchor is NaN or +inf (a valley holds neither).
//
// The stack holds the anchors not yet passed by a higher or equal one, each
// with the low of the samples after the anchor below it up to itself. An
// anchor that a new one passes has its right side settled: lower than the
// new one, the walk to its right ends before it, and the peak's prominence
// and right base are written there and then; as high, the walk goes on
// through it and its right side is the new anchor's, resolved at the end
// from the last such peak back.
bool basesOverValleys(Samples x, const PeakOrder& order, PeakProminences& out) {
    const double* const v = x.data;
    const auto n = static_cast<std::int64_t>(x.size);
    const std::size_t k = order.size();
    constexpr std::int64_t RecordEnd = -1;  // the rank of an anchor that is no peak
    struct Entry {
        Entry() {}  // left unwritten: a stack as deep as every anchor touches only the pages it uses
        Entry(double v, std::int64_t t, std::int64_t r, Low l, bool a)
            : value(v), position(t), rank(r), low(l), awaited(a) {}
        double value;
        std::int64_t position;
        std::int64_t rank;
        Low low;
        bool awaited;  // a peak as high before it continues its right side
    };
    KeptVector<Entry> stack(k + 2);
    std::size_t depth = 0;
    // The right side of a peak whose walk goes on through a later peak as
    // high (continuedBy), and the settled right side of such a later peak;
    // only those peaks' are written.
    struct RightSide {
        RightSide() {}  // left unwritten
        Low low;
        std::int64_t continuedBy;
    };
    KeptVector<RightSide> right(k);
    KeptVector<std::int64_t> continued;  // ranks of the peaks that wait on a later one, as passed
    double* const leftLows = out.prominences.data();  // wait here for the right lows

    const auto settle = [&](std::int64_t rank, double peak, const Low& rightLow) __attribute__((always_inline)) {
        out.rightBases[rank] = rightLow.nearLeft;
        const double contour = leftLows[rank] > rightLow.value ? leftLows[rank] : rightLow.value;
        leftLows[rank] = peak == INFINITY ? INFINITY : peak - contour;
    };
    // The top entry passed by an anchor of `rank` and `value` at t; `after` is
    // the low of the samples right of its run up to the passing anchor (not
    // included). Returns whether the passing peak continues its right side.
    const auto pass = [&](const Entry& top, const Low& after, std::int64_t passingRank, double value,
                          std::int64_t t) __attribute__((always_inline)) {
        if (top.rank == RecordEnd) return false;
        const Low own = joined({top.value, top.position, top.position}, after);
        const bool continues = top.value == value;
        if (continues && passingRank != RecordEnd) {
            right[top.rank].low = own;
            right[top.rank].continuedBy = passingRank;
            continued.push_back(top.rank);
            return true;
        }
        // As high as the record's last sample, the walk ends there.
        const Low settled = continues ? joined(own, {value, t, t}) : own;
        settle(top.rank, top.value, settled);
        if (top.awaited) right[top.rank].low = settled;
        return false;
    };
    std::int64_t previous = NoSample;
    std::int64_t arrived = 0;
    const auto arrive = [&](std::int64_t t, std::int64_t rank) __attribute__((always_inline)) {
        const double value = v[t];
        if (std::isnan(value) || value == INFINITY) return false;
        Low after = NoLow;
        if (previous != NoSample) {
            if (t <= previous) return false;
            const Stretch s = stretchBetween(v, previous, t);
            if (!s.valley) return false;
            if (s.firstLow != NoSample) after = {v[s.firstLow], s.firstLow, s.lastLow};
        }
        if ((++arrived & (PollBlock - 1)) == 0) throwIfInterrupted("peakProminences");
        bool awaited = false;
        while (depth > 0 && stack[depth - 1].value <= value) {
            const Entry& top = stack[--depth];
            awaited |= pass(top, after, rank, value, t);
            after = joined(top.low, after);
        }
        const Low low = joined(after, {value, t, t});
        stack[depth++] = Entry(value, t, rank, low, awaited);
        if (rank != RecordEnd) {
            leftLows[rank] = low.value;
            out.leftBases[rank] = low.nearRight;
        }
        previous = t;
        return true;
    };

    const std::int64_t first = order.at(0), last = order.at(k - 1);
    if (first > 0 && !arrive(0, RecordEnd)) return false;
    for (std::size_t r = 0; r < k; ++r)
        if (!arrive(order.at(r), static_cast<std::int64_t>(r))) return false;
    if (last < n - 1 && !arrive(n - 1, RecordEnd)) return false;
    for (Low after = NoLow; depth > 0;) {
        const Entry& top = stack[--depth];
        pass(top, after, RecordEnd, NAN, n - 1);
        after = joined(top.low, after);
    }
    // A continuing peak was passed after the peak it continues, so it is
    // resolved first.
    for (std::size_t c = continued.size(); c-- > 0;) {
        RightSide& side = right[continued[c]];
        side.low = joined(side.low, right[side.continuedBy].low);
        settle(continued[c], v[order.at(continued[c])], side.low);
    }
    return true;
}

}  // namespace

void peakBases(Samples x, SampleIndices peaks, std::int64_t half, PeakProminences& out) {
    if (peaks.size == 0) return;
    const PeakOrder order(peaks, x.size);
    if (half < 0 && order.inSampleOrder() && basesOverValleys(x, order, out)) return;
    KeptVector<std::int64_t> firstLows;
    firstLows.reserve(peaks.size + 1);
    // The left lows wait in the prominences' own array for the right ones.
    double* const prominences = out.prominences.data();
    basesOnNearSide<false>(x, order, half, firstLows, out.leftBases.data(),
                           [&](std::size_t slot, double low) { prominences[slot] = low; });
    basesOnNearSide<true>(x, order, half, firstLows, out.rightBases.data(), [&](std::size_t slot, double low) {
        const double peak = x.data[order.at(slot)];
        const double contour = prominences[slot] > low ? prominences[slot] : low;
        prominences[slot] = peak == INFINITY ? INFINITY : peak - contour;
    });
}

}  // namespace quillet
