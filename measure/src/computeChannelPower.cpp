#include "measure/src/computeChannelPower.h"

#include "runtime/host_math.h"
#include "runtime/message_ids.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// Blocks of this many bins are tested at once (without a branch per bin, so
// the test runs in vector registers) before the hit is sought bin by bin.
constexpr int32_t searchBlock = 16;

// The last 0-based i < n with f1 >= f[i] - h, or -1: the scan from the end
// stops at the first hit, which is the last true comparison of all.
int32_t lastLowerEdgeAtOrBelow(const double* f, int32_t n, double h, double f1) {
    int32_t i = n;
    while (i >= searchBlock) {
        bool hit = false;
        for (int32_t j = i - searchBlock; j < i; ++j) hit |= f1 >= f[j] - h;
        if (hit) break;
        i -= searchBlock;
    }
    while (i > 0) {
        --i;
        if (f1 >= f[i] - h) return i;
    }
    return -1;
}

// The first 0-based i < n with f2 <= f[i] + h, or n.
int32_t firstUpperEdgeAtOrAbove(const double* f, int32_t n, double h, double f2) {
    int32_t i = 0;
    while (n - i >= searchBlock) {
        bool hit = false;
        for (int32_t j = i; j < i + searchBlock; ++j) hit |= f2 <= f[j] + h;
        if (hit) break;
        i += searchBlock;
    }
    for (; i < n; ++i)
        if (f2 <= f[i] + h) return i;
    return n;
}

}  // namespace

double binWidth(const CallContext* ctx, const DynArray<double>* f) {
    const int32_t n = numel(f);
    checkForLoopBound(ctx, n, QUILLET_SITE("f"));
    const double* v = f->data;
    // sum(diff(f)) / numel(diff(f)) without the difference vector: the same
    // differences added in the same order.
    const int32_t count = n > 1 ? n - 1 : 0;
    double total = 0.0;
    if (count > 0) {
        total = v[1] - v[0];
        for (int32_t i = 2; i < n; ++i) total += v[i] - v[i - 1];
    }
    return total / static_cast<double>(count);
}

BandEdges bandEdges(const CallContext* ctx, const DynArray<double>* f, double w, double f1, double f2,
                    int32_t densityCount) {
    const double h = w * 0.5;
    BandEdges edges{false, w, h, 0, 0};
    const int32_t n = numel(f);
    const double* v = f->data;
    if (!(f1 <= f2) || n < 1 || hm::isNaN(w) || f1 < v[0] - h || f2 > v[n - 1] + h) return edges;

    const int32_t lower = lastLowerEdgeAtOrBelow(v, n, h, f1);
    if (lower < 0) qrt_raiseError(ctx, QUILLET_SITE("idx1"), msg::InnerDim, 0, nullptr);
    edges.idx1 = checkIndex(ctx, lower + 1, 1, densityCount, QUILLET_SITE("Pxx"));
    const int32_t upper = firstUpperEdgeAtOrAbove(v, n, h, f2);
    if (upper == n) qrt_raiseError(ctx, QUILLET_SITE("idx2"), msg::InnerDim, 0, nullptr);
    edges.idx2 = checkIndex(ctx, upper + 1, 1, densityCount, QUILLET_SITE("Pxx"));
    edges.measurable = true;
    return edges;
}

BandPower integrateBand(const BandEdges& edges, const double* density, int32_t base, const double* f,
                        double f1, double f2, double* runningSums) {
    const int32_t idx1 = edges.idx1;
    const int32_t idx2 = edges.idx2;
    const double h = edges.h;
    BandPower power{};
    power.lowExcess = (f1 - (f[idx1 - 1] - h)) * density[idx1 - base];
    power.highExcess = ((f[idx2 - 1] + h) - f2) * density[idx2 - base];
    // S = Pxx(idx1) + ... + Pxx(idx2), left to right; 0 for an empty range.
    double S = 0.0;
    if (idx1 <= idx2) {
        const double* p = density + (idx1 - base);
        const int32_t count = idx2 - idx1 + 1;
        S = p[0];
        if (runningSums) {
            runningSums[0] = S;
            for (int32_t k = 1; k < count; ++k) runningSums[k] = S += p[k];
        } else {
            for (int32_t k = 1; k < count; ++k) S += p[k];
        }
    }
    power.chanPower = (edges.w * S - power.lowExcess) - power.highExcess;
    return power;
}

BandPower channelPower(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f, double f1,
                       double f2, BandEdges* edges, DynArray<double>* runningSums) {
    *edges = bandEdges(ctx, f, binWidth(ctx, f), f1, f2, numel(Pxx));
    const bool filled = edges->measurable && edges->idx1 <= edges->idx2;
    if (runningSums)
        resizeColumn(ctx, runningSums, filled ? edges->idx2 - edges->idx1 + 1 : 0, QUILLET_SITE("runningSums"));
    if (!edges->measurable) return BandPower{hm::nanValue(), hm::nanValue(), hm::nanValue()};
    return integrateBand(*edges, Pxx->data, 1, f->data, f1, f2, runningSums ? static_cast<double*>(runningSums->data) : nullptr);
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
