#include "measure/src/computeChannelPower.h"

#include "kernels/reductions.h"
#include "measure/src/lane_scan.h"
#include "runtime/host_math.h"
#include "runtime/message_ids.h"
#include "runtime/runtime_checks.h"

namespace quillet {

namespace {

// The smaller of a and b; a when b is NaN. The least difference and the
// least density skip NaN: a NaN difference makes w NaN and a NaN density
// makes the power NaN, which end the measurement before the flag is read.
inline double lesser(double a, double b) { return b < a ? b : a; }

// The 0-based index of the first element of [0, n) for which `passes` holds,
// n when none does; `passes` must be false up to some index and true from
// it on, so halving the range finds it.
template <class Test>
int32_t firstOfMonotone(int32_t n, Test passes) {
    int32_t lo = 0;
    int32_t hi = n;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (passes(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

}  // namespace

BinGrid binGrid(const CallContext* ctx, const DynArray<double>* f) {
    const int32_t n = numel(f);
    checkForLoopBound(ctx, n, QUILLET_SITE("f"));
    const double* v = f->data;
    // sum(diff(f)) / numel(diff(f)) without the difference vector: the same
    // differences added in the same order.
    const int32_t count = n > 1 ? n - 1 : 0;
    double total = 0.0;
    double least = 0.0;
    if (count > 0) {
        const DifferencePrefix prefix = differencePrefix(v, n);
        total = prefix.total;
        least = prefix.least;
        for (int32_t i = prefix.end; i < n; ++i) {
            const double d = v[i] - v[i - 1];
            total += d;
            least = lesser(least, d);
        }
    }
    return BinGrid{total / static_cast<double>(count), least >= 0.0};
}

BandEdges bandEdges(const CallContext* ctx, const DynArray<double>* f, const BinGrid& grid, double f1, double f2,
                    int32_t densityCount) {
    const double w = grid.w;
    const double h = w * 0.5;
    BandEdges edges{false, w, h, 0, 0};
    const int32_t n = numel(f);
    const double* v = f->data;
    if (!(f1 <= f2) || n < 1 || hm::isNaN(w) || f1 < v[0] - h || f2 > v[n - 1] + h) return edges;

    // Where f never descends (and h is finite), f(i) - h and f(i) + h never
    // descend either (rounding keeps order), so each comparison changes its
    // value once along f and halving finds where. Otherwise every bin is
    // compared; idx1 is the last true comparison of all, sought from the end.
    const bool bisect = grid.ascending && !hm::isInf(h);
    const auto lowerEdgeAtOrBelow = [=](auto fi) { return f1 >= fi - h; };
    const auto upperEdgeAtOrAbove = [=](auto fi) { return f2 <= fi + h; };
    const int32_t lower = bisect ? firstOfMonotone(n, [=](int32_t i) { return !lowerEdgeAtOrBelow(v[i]); }) - 1
                                 : lastPassing(v, 0, n, lowerEdgeAtOrBelow);
    if (lower < 0) qrt_raiseError(ctx, QUILLET_SITE("idx1"), msg::InnerDim, 0, nullptr);
    edges.idx1 = checkIndex(ctx, lower + 1, 1, densityCount, QUILLET_SITE("Pxx"));
    const int32_t upper = bisect ? firstOfMonotone(n, [=](int32_t i) { return upperEdgeAtOrAbove(v[i]); })
                                 : firstPassing(v, 0, n, upperEdgeAtOrAbove);
    if (upper == n) qrt_raiseError(ctx, QUILLET_SITE("idx2"), msg::InnerDim, 0, nullptr);
    edges.idx2 = checkIndex(ctx, upper + 1, 1, densityCount, QUILLET_SITE("Pxx"));
    edges.measurable = true;
    return edges;
}

namespace {

// S = p[0] + ... + p[count - 1], left to right; 0 for no element. With
// `runningSums` each partial sum is stored as it is formed, and
// *neverDecrease tells whether every element is at least 0.
double bandSum(const double* p, int32_t count, double* runningSums, bool* neverDecrease) {
    if (count <= 0) return 0.0;
    double S = p[0];
    if (runningSums) {
        double least = S;
        runningSums[0] = S;
        for (int32_t k = 1; k < count; ++k) {
            least = lesser(least, p[k]);
            runningSums[k] = S += p[k];
        }
        *neverDecrease = least >= 0.0;
    } else {
        for (int32_t k = 1; k < count; ++k) S += p[k];
    }
    return S;
}

BandPower powerOfBand(const BandEdges& edges, const double* density, int32_t base, const double* f, double f1,
                      double f2, double S) {
    const double h = edges.h;
    BandPower power{};
    power.lowExcess = (f1 - (f[edges.idx1 - 1] - h)) * density[edges.idx1 - base];
    power.highExcess = ((f[edges.idx2 - 1] + h) - f2) * density[edges.idx2 - base];
    power.chanPower = (edges.w * S - power.lowExcess) - power.highExcess;
    return power;
}

// The 0-based bins that would hold f1 and f2 if f were exactly uniform,
// from the spacing of its end points, kept inside the first `limit` bins;
// false when there is no such guess or it is an empty range.
bool guessBand(const double* v, int32_t n, int32_t limit, double f1, double f2, int32_t* first, int32_t* last) {
    if (n < 2 || limit < 1 || !(f1 <= f2)) return false;
    const double step = (v[n - 1] - v[0]) / static_cast<double>(n - 1);
    if (!(step > 0.0) || hm::isInf(step)) return false;
    const double top = static_cast<double>(hm::imin(n, limit) - 1);
    const double lower = hm::fmin(hm::fmax(hm::floor((f1 - v[0]) / step + 0.5), 0.0), top);
    const double upper = hm::fmin(hm::fmax(hm::ceil((f2 - v[0]) / step - 0.5), 0.0), top);
    if (hm::isNaN(lower) || hm::isNaN(upper) || lower > upper) return false;
    *first = static_cast<int32_t>(lower);
    *last = static_cast<int32_t>(upper);
    return true;
}

// binGrid of v (n >= 2) and the band sum of p[0 .. count - 1] (count >= 1)
// in one pass: two independent chains of additions, each in its own
// left-to-right order, that the processor runs side by side.
template <bool storeRunningSums>
BinGrid gridWithBandSum(const double* v, int32_t n, const double* p, int32_t count, double* S,
                        double* runningSums, bool* neverDecrease) {
    const DifferencePrefix prefix = differencePrefix(v, n);
    double total = prefix.total;
    double leastDifference = prefix.least;
    double s = p[0];
    double leastDensity = s;
    if (storeRunningSums) runningSums[0] = s;
    // Difference i = prefix.end + c beside density q = 1 + c.
    const int32_t common = hm::imin(n - prefix.end, count - 1);
    for (int32_t c = 0; c < common; ++c) {
        const int32_t i = prefix.end + c, q = 1 + c;
        const double d = v[i] - v[i - 1];
        total += d;
        leastDifference = lesser(leastDifference, d);
        s += p[q];
        if (storeRunningSums) {
            leastDensity = lesser(leastDensity, p[q]);
            runningSums[q] = s;
        }
    }
    for (int32_t i = prefix.end + common; i < n; ++i) {
        const double d = v[i] - v[i - 1];
        total += d;
        leastDifference = lesser(leastDifference, d);
    }
    for (int32_t q = 1 + common; q < count; ++q) {
        s += p[q];
        if (storeRunningSums) {
            leastDensity = lesser(leastDensity, p[q]);
            runningSums[q] = s;
        }
    }
    *S = s;
    if (storeRunningSums) *neverDecrease = leastDensity >= 0.0;
    return BinGrid{total / static_cast<double>(n - 1), leastDifference >= 0.0};
}

}  // namespace

BandPower integrateBand(const BandEdges& edges, const double* density, int32_t base, const double* f,
                        double f1, double f2, double* runningSums) {
    const int32_t count = edges.idx2 - edges.idx1 + 1;
    bool neverDecrease = false;
    const double S = bandSum(density + (edges.idx1 - base), count, runningSums, &neverDecrease);
    BandPower power = powerOfBand(edges, density, base, f, f1, f2, S);
    power.sumsNeverDecrease = neverDecrease;
    return power;
}

// The band sum is formed in the pass of the bin width over a guessed range
// of bins; the guess is kept only when the edge search, run afterwards on
// the true bin width, finds exactly that range, and the sum is formed again
// otherwise. Both ways give the same bits.
BandPower channelPower(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f, double f1,
                       double f2, BandEdges* edges, DynArray<double>* runningSums) {
    const int32_t n = numel(f);
    const int32_t densityCount = numel(Pxx);
    const double* v = f->data;
    int32_t first = 0;
    int32_t last = -1;
    BinGrid grid{};
    double guessedSum = 0.0;
    bool guessedNeverDecrease = false;
    if (guessBand(v, n, densityCount, f1, f2, &first, &last)) {
        checkForLoopBound(ctx, n, QUILLET_SITE("f"));
        const int32_t count = last - first + 1;
        const double* p = Pxx->data + first;
        if (runningSums) {
            resizeColumn(ctx, runningSums, count, QUILLET_SITE("runningSums"));
            grid = gridWithBandSum<true>(v, n, p, count, &guessedSum, runningSums->data, &guessedNeverDecrease);
        } else {
            grid = gridWithBandSum<false>(v, n, p, count, &guessedSum, nullptr, nullptr);
        }
    } else {
        grid = binGrid(ctx, f);
    }

    *edges = bandEdges(ctx, f, grid, f1, f2, densityCount);
    if (!edges->measurable) {
        if (runningSums) resizeColumn(ctx, runningSums, 0, QUILLET_SITE("runningSums"));
        return BandPower{hm::nanValue(), hm::nanValue(), hm::nanValue(), false};
    }
    if (edges->idx1 == first + 1 && edges->idx2 == last + 1) {
        BandPower power = powerOfBand(*edges, Pxx->data, 1, v, f1, f2, guessedSum);
        power.sumsNeverDecrease = guessedNeverDecrease;
        return power;
    }
    const int32_t count = edges->idx1 <= edges->idx2 ? edges->idx2 - edges->idx1 + 1 : 0;
    if (runningSums) resizeColumn(ctx, runningSums, count, QUILLET_SITE("runningSums"));
    return integrateBand(*edges, Pxx->data, 1, v, f1, f2, runningSums ? static_cast<double*>(runningSums->data) : nullptr);
}

void computeChannelPower(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f,
                         double f1, double f2, SizedResult results[5]) {
    BandEdges edges{};
    const BandPower power = channelPower(ctx, Pxx, f, f1, f2, &edges);
    *results[0].value = power.chanPower;
    *results[3].value = power.lowExcess;
    *results[4].value = power.highExcess;
    if (edges.measurable) {
        *results[1].value = static_cast<double>(edges.idx1);
        *results[2].value = static_cast<double>(edges.idx2);
    } else {
        for (int i = 1; i <= 2; ++i) results[i].dims[0] = results[i].dims[1] = 0;
    }
}

}  // namespace quillet
