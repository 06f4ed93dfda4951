#include "measure/src/acpr/acpr_steps.h"

#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {

double fchanpower(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f, const BinGrid& grid,
                  double fc, double bw, const ChannelFilter& filter, const ChannelScratch& scratch) {
    const double f1 = fc - bw * 0.5;
    const double f2 = bw * 0.5 + fc;
    const bool gaussian = filter.shape == 2.0;
    const bool rootRaisedCosine = filter.shape == 3.0;
    const bool weighted = gaussian || rootRaisedCosine;
    // The weighting multiplies the density by a response formed on f.
    if (weighted) checkSizeEqual(ctx, numel(f), numel(Pxx), QUILLET_SITE("Pxx"));

    const CallContext powerCtx = childContext(ctx, QUILLET_SITE("computeChannelPower"));
    const BandEdges edges = bandEdges(&powerCtx, f, grid, f1, f2, numel(Pxx));
    if (!edges.measurable) return hm::nanValue();
    if (!weighted) return integrateBand(edges, Pxx->data, 1, f->data, f1, f2, nullptr).chanPower;

    // Only the bins the integration reads are weighted: min(idx1, idx2) up
    // to max(idx1, idx2), from a copy of the unweighted density.
    const int32_t lo = hm::imin(edges.idx1, edges.idx2);
    const int32_t count = hm::imax(edges.idx1, edges.idx2) - lo + 1;
    resizeColumn(ctx, scratch.response, count, QUILLET_SITE("H"));
    resizeColumn(ctx, scratch.density, count, QUILLET_SITE("P"));
    double* H = scratch.response->data;
    double* P = scratch.density->data;
    const double* fBand = f->data + (lo - 1);
    const double* PxxBand = Pxx->data + (lo - 1);
    for (int32_t i = 0; i < count; ++i) H[i] = fBand[i] - fc;
    if (gaussian)
        gaussFreqResp(H, count, filter.coeff, filter.W);
    else
        rrcFreqResp(H, count, filter.coeff, filter.W);
    // The power response is the square of the amplitude response.
    for (int32_t i = 0; i < count; ++i) P[i] = (H[i] * H[i]) * PxxBand[i];
    return integrateBand(edges, P, lo, f->data, f1, f2, nullptr).chanPower;
}

}  // namespace quillet
