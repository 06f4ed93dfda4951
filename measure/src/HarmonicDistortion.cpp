#include "measure/src/HarmonicDistortion.h"

#include "kernels/median.h"
#include "kernels/reductions.h"
#include "measure/src/spectrum/bin_search.h"
#include "measure/src/spectrum/spectrum_helpers.h"
#include "runtime/host_math.h"
#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// A count of orders: non-negative first, then whole and within int32.
int32_t harmonicCount(const CallContext* ctx, double numHarmonics) {
    checkNonNegative(ctx, numHarmonics, QUILLET_SITE("numHarmonics"));
    checkInteger(ctx, numHarmonics, QUILLET_SITE("numHarmonics"));
    if (!(numHarmonics <= 2147483647.0)) qrt_failInteger(ctx, numHarmonics, QUILLET_SITE("numHarmonics"));
    return static_cast<int32_t>(numHarmonics);
}

void fillNaN(const CallContext* ctx, DynArray<double>* v, int32_t n) {
    resizeColumn(ctx, v, n, QUILLET_SITE("result"));
    for (int32_t i = 0; i < n; ++i) v->data[i] = hm::nanValue();
}

// The largest of first, rest(1), ..., rest(n), NaN skipped (first when all
// are NaN), as the extremes scan.
double largestOf(double first, const double* rest, int32_t n) {
    double best = first;
    int32_t i = 0;
    while (hm::isNaN(best) && i < n) best = rest[i++];
    for (; i < n; ++i)
        if (rest[i] > best) best = rest[i];
    return hm::isNaN(best) ? first : best;
}

// What the noise figures read of the cleared W, in one pass: its sum left
// to right, its largest element as maxValue gives it (the first number,
// replaced only by a greater one; W(1) when all are NaN), and the count of
// elements greater than 0 (the bins not cleared; NaN and zeros take no
// part), which are gathered at W's front in order: W is not needed after.
struct NoiseScan {
    double sum;
    double largest;
    int32_t uncleared;
};

NoiseScan scanAndGatherUncleared(const CallContext* ctx, DynArray<double>* W) {
    const int32_t n = numel(W);
    if (n == 0) return NoiseScan{0.0, maxValue(ctx, W), 0};  // raises maxValue's error on an empty W
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    double* w = W->data;
    const double first = w[0];  // the gathering may overwrite it
    double total = first;
    double best = first;
    int32_t count = first > 0.0 ? 1 : 0;
    int32_t i = 1;
    for (; hm::isNaN(best) && i < n; ++i) {  // NaN elements before the first number
        total += w[i];
        best = w[i];
        w[count] = w[i];
        count += w[i] > 0.0 ? 1 : 0;
    }
    forEachBlock(ctx, i, n, [&](int32_t from, int32_t end) {
        for (int32_t j = from; j < end; ++j) {
            const double v = w[j];
            total += v;
            best = v > best ? v : best;
            w[count] = v;
            count += v > 0.0 ? 1 : 0;
        }
    });
    return NoiseScan{total, hm::isNaN(best) ? first : best, count};
}

}  // namespace

void HarmonicDistortion(const CallContext* ctx, const DynArray<double>* xdata, DynArray<double>* ydata,
                        double rbw, const SpectrumKind& kind, double numHarmonics, DynArray<double>* harmPow,
                        DynArray<double>* harmSpec, DynArray<double>* harmFreq, HarmonicScalars* scalars) {
    const int32_t H = harmonicCount(ctx, numHarmonics);
    fillNaN(ctx, harmFreq, H);
    fillNaN(ctx, harmPow, H);

    qrt_heapStackEnter();
    DynArray<double>* f = nullptr;
    dynArrayInit(ctx, &f, 1, true);
    DynArray<double>* W = ydata;
    const PreparedSpectrum s = prepareSpectrum(ctx, xdata, W, rbw, kind, f);
    if (s.N == 0) {
        fillNaN(ctx, harmSpec, H);
        scalars->totHarmPow = scalars->noisePow = scalars->maxSpurPow = hm::nanValue();
        dynArrayFree(&f);
        qrt_heapStackLeave();
        return;
    }
    double J = static_cast<double>(s.dcCleared);

    const CallContext toneCtx = childContext(ctx, QUILLET_SITE("computeMaxFrequency"));
    const ToneMeasure fundamental = computeMaxFrequency(&toneCtx, f, W, rbw, s.df);
    checkIndex(ctx, 1, 1, H, QUILLET_SITE("harmFreq"));
    harmFreq->data[0] = fundamental.peakFrequency;
    harmPow->data[0] = fundamental.peakPower;
    const CallContext clearCtx = childContext(ctx, QUILLET_SITE("clearLocalPeak"));
    J = J + static_cast<double>(clearLocalPeak(&clearCtx, W, fundamental.peakIndex));

    // Each harmonic is looked for at a multiple of the centroid frequency.
    checkForLoopBound(ctx, H, QUILLET_SITE("numHarmonics"));
    const BinSearch bins = binSearchOf(f->data, s.N);
    double T = 0.0;
    for (int32_t h = 2; h <= H; ++h) {
        pollInterruptFlag(ctx);
        const int32_t i = firstBinWithin(bins, static_cast<double>(h) * fundamental.centroid, s.halfBin);
        if (i == 0) continue;
        const BinValue harmonic = largestOfThreeBins(ctx, W, i, s.N);
        harmFreq->data[h - 1] = f->data[harmonic.index - 1];
        harmPow->data[h - 1] = harmonic.value * rbw;
        J = J + static_cast<double>(clearLocalPeak(&clearCtx, W, harmonic.index));
        T = T + harmPow->data[h - 1];
    }
    scalars->totHarmPow = T;

    const CallContext maxCtx = childContext(ctx, QUILLET_SITE("max"));
    const NoiseScan noise = scanAndGatherUncleared(&maxCtx, W);
    const double S = noise.sum;
    scalars->maxSpurPow = largestOf(noise.largest * rbw, harmPow->data + 1, H - 1);

    const CallContext medianCtx = childContext(ctx, QUILLET_SITE("median"));
    checkForLoopBound(&medianCtx, noise.uncleared, QUILLET_SITE("x"));
    const double nu = medianInPlace(&medianCtx, W->data, noise.uncleared);
    const double N = static_cast<double>(s.N);
    scalars->noisePow = J > 0.7 * N ? hm::nanValue() : S * s.df + (J * s.df) * nu;

    const CallContext specCtx = childContext(ctx, QUILLET_SITE("computeSpectrumFromPSD"));
    computeSpectrumFromPSD(&specCtx, harmPow, rbw, kind.isPowerSpec, kind.isDecibelUnit, harmSpec);
    dynArrayFree(&f);
    qrt_heapStackLeave();
}

}  // namespace quillet
