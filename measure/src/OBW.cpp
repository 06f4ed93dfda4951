#include "measure/src/OBW.h"

#include "measure/src/computeChannelPower.h"
#include "measure/src/lane_scan.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// The cumulative power c and the edge frequencies e of the band, formed
// from the running sums R of its densities as they are needed:
//   c(1) = 0 - lowExcess,  c(k + 1) = w * R(k) - lowExcess,
//   e(1) = f(idx1) - h,    e(k + 1) = f(idx1 + k - 1) + h,   k = 1 .. n.
struct CumulativeCurve {
    const double* R;
    const double* f;  // f(idx1) .. f(idx2)
    int32_t n;
    double w;
    double h;
    double lowExcess;
    bool neverDecreases;  // R never decreases and w >= 0, so neither does c

    int32_t length() const { return n + 1; }
    // 1-based k.
    double c(int32_t k) const { return k == 1 ? 0.0 - lowExcess : w * R[k - 2] - lowExcess; }
    double e(int32_t k) const { return k == 1 ? f[0] - h : f[k - 2] + h; }
};

// The smallest 1-based k with c(k) > t (a NaN never qualifies), or 0.
int32_t firstAbove(const CumulativeCurve& curve, double t) {
    if (curve.c(1) > t) return 1;
    const double w = curve.w;
    const double lowExcess = curve.lowExcess;
    // c(k) for k >= 2 is w * R(k - 1) - lowExcess. Where c never decreases
    // (rounding keeps order), c(k) > t is false up to some k and true from
    // it on, and halving the range finds that k.
    const auto above = [=](auto r) { return w * r - lowExcess > t; };
    const double* R = curve.R;
    int32_t i = 0;
    if (curve.neverDecreases) {
        int32_t hi = curve.n;
        while (i < hi) {
            const int32_t mid = i + (hi - i) / 2;
            if (above(R[mid]))
                hi = mid;
            else
                i = mid + 1;
        }
    } else {
        i = firstPassing(R, 0, curve.n, above);
    }
    return i < curve.n ? i + 2 : 0;
}

// The frequency at which the curve, linear between its points, reaches t:
// NaN when no point exceeds t or the first one already does.
double interpFreq(const CumulativeCurve& curve, double t) {
    const int32_t k = firstAbove(curve, t);
    if (k <= 1) return hm::nanValue();
    const double e0 = curve.e(k - 1);
    const double c0 = curve.c(k - 1);
    return ((curve.e(k) - e0) * (t - c0)) / (curve.c(k) - c0) + e0;
}

}  // namespace

void OBW(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f, double f1, double f2,
         double pctObw, SizedResult* power, double* fLow, double* fHigh) {
    qrt_heapStackEnter();
    DynArray<double>* R = nullptr;
    dynArrayInit(ctx, &R, 1, true);
    const CallContext powerCtx = childContext(ctx, QUILLET_SITE("computeChannelPower"));
    BandEdges edges{};
    const BandPower band = channelPower(&powerCtx, Pxx, f, f1, f2, &edges, R);
    const double chanPower = band.chanPower;
    *power->value = chanPower;
    if (hm::isNaN(chanPower)) {
        *fLow = *fHigh = hm::nanValue();
    } else {
        // w and h as the channel-power step formed them (the same bits).
        const CumulativeCurve curve{R->data, f->data + (edges.idx1 - 1), numel(R), edges.w, edges.h,
                                    band.lowExcess, band.sumsNeverDecrease && edges.w >= 0.0};
        *fLow = interpFreq(curve, ((100.0 - pctObw) / 200.0) * chanPower);
        *fHigh = interpFreq(curve, ((100.0 + pctObw) / 200.0) * chanPower);
    }
    dynArrayFree(&R);
    qrt_heapStackLeave();
}

}  // namespace quillet
