#include "kernels/dot.h"
#include "kernels/reductions.h"
#include "measure/src/spectrum/spectrum_helpers.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// The number of positions lo ... hi (none when hi < lo).
int32_t countOf(int32_t lo, int32_t hi) { return hi >= lo ? hi - lo + 1 : 0; }

// P(lo) + ... + P(lo + count - 1), left to right; 0 for none.
double segmentSum(const double* p, int32_t lo, int32_t count) {
    if (count == 0) return 0.0;
    double total = p[lo - 1];
    for (int32_t i = 1; i < count; ++i) total += p[lo - 1 + i];
    return total;
}

}  // namespace

ToneMeasure computeMaxFrequency(const CallContext* ctx, const DynArray<double>* f, const DynArray<double>* P,
                                double rbw, double df) {
    const CallContext maxCtx = childContext(ctx, QUILLET_SITE("max"));
    const Extreme peak = maxWithPosition(&maxCtx, P);
    const int32_t c = peak.position;

    // fmax ignores a NaN quotient (a one-bin spectrum): the span is then 1.
    // It is at least 1 or +Inf, so lo lies in 1 ... c and each hi in 0 ...
    // its length: every bound is a whole double within int32 range.
    const double span = hm::fmax(hm::ceil(rbw / df), 1.0);
    const double center = static_cast<double>(c);
    const int32_t nf = numel(f);
    const int32_t np = numel(P);
    const int32_t lo = static_cast<int32_t>(hm::fmax(1.0, center - span));
    const int32_t hiF = static_cast<int32_t>(hm::fmin(center + span, static_cast<double>(nf)));
    const int32_t hiP = static_cast<int32_t>(hm::fmin(center + span, static_cast<double>(np)));
    const int32_t countF = countOf(lo, hiF);
    const int32_t countP = countOf(lo, hiP);
    checkVectorSelection(ctx, f->size[0], countF, QUILLET_SITE("f"));
    checkVectorSelection(ctx, P->size[0], countP, QUILLET_SITE("P"));

    const CallContext dotCtx = childContext(ctx, QUILLET_SITE("dot"));
    const double weighted = dot(&dotCtx, countF > 0 ? f->data + (lo - 1) : nullptr, countF,
                                countP > 0 ? P->data + (lo - 1) : nullptr, countP);
    const double total = segmentSum(P->data, lo, countP);

    ToneMeasure tone{};
    tone.centroid = weighted / total;
    tone.peakFrequency = f->data[checkIndex(ctx, c, 1, nf, QUILLET_SITE("f")) - 1];
    tone.peakPower = rbw * P->data[c - 1];
    tone.peakIndex = c;
    return tone;
}

}  // namespace quillet
