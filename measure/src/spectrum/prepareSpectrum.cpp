/*
 * Copies the frequencies, converts the trace to a one-sided density, measures the bin width, then
 * looks for a DC bin and clears its peak. The conversion comes first because it can delete bins,
 * which changes the count and the indices used afterwards.
 */
#include "measure/src/spectrum/spectrum_helpers.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {

PreparedSpectrum prepareSpectrum(const CallContext* ctx, const DynArray<double>* xdata, DynArray<double>* W,
                                 double rbw, const SpectrumKind& kind, DynArray<double>* f) {
    // The deletion of negative frequencies shortens f: never the caller's.
    dynArrayCopy(ctx, f, xdata, QUILLET_SITE("f"));
    const CallContext psdCtx = childContext(ctx, QUILLET_SITE("computeOneSidedPSD"));
    computeOneSidedPSD(&psdCtx, f, W, rbw, kind.isPowerSpec, kind.isDecibelUnit);

    PreparedSpectrum s{numel(f), 0.0, 0.0, 0};
    if (s.N == 0) return s;
    s.df = binWidth(f);
    s.halfBin = s.df * 0.5;

    const double* freq = f->data;
    // The negated test also passes over NaN. A single bin makes halfBin NaN, so nothing matches
    // and W keeps its DC value.
    int32_t d = 0;
    while (d < s.N && !(hm::abs(freq[d]) <= s.halfBin)) ++d;
    if (d == s.N) return s;
    const int32_t dc = d + 1;
    // W is still P here, so doubling W(d) doubles P(d).
    if (!kind.isTwoSided) {
        double& bin = W->data[checkIndex(ctx, dc, 1, numel(W), QUILLET_SITE("W")) - 1];
        bin = 2.0 * bin;
    }
    const CallContext clearCtx = childContext(ctx, QUILLET_SITE("clearLocalPeak"));
    s.dcCleared = clearLocalPeak(&clearCtx, W, dc);
    return s;
}

}  // namespace quillet
