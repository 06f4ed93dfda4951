/*
 * Measures the two strongest tones of a spectrum, the two products beside them and the intercept
 * points that follow. The spectrum is prepared in ydata, which doubles as the working density W:
 * each tone is measured and then cleared from it, so the order of those calls matters. The tones
 * are sorted by frequency before their centroids are used to locate the products. Powers stay
 * linear in p until the end, when they are converted to display units and to decibels.
 */
#include "measure/src/ImodDistortion.h"

#include "kernels/elementwise.h"
#include "measure/src/spectrum/spectrum_helpers.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

constexpr int32_t kComponents = 4;

// The first bin with |(f(i) - 2 x near) + far| < halfBin, the expression
// evaluated in that order; 0 when there is none.
int32_t firstProductBin(const DynArray<double>* f, int32_t N, double near, double far, double halfBin) {
    const double* freq = f->data;
    // For near = 100 and far = 110 the product lies at 90, and the bin at 90 gives (90 - 200) +
    // 110 = 0. The first bin inside the strict limit is taken, even if a later one is closer.
    for (int32_t i = 0; i < N; ++i)
        if (hm::abs((freq[i] - 2.0 * near) + far) < halfBin) return i + 1;
    return 0;
}

// The product at 2 x near - far, read from W around its bin; not cleared.
void measureProduct(const CallContext* ctx, const DynArray<double>* f, const DynArray<double>* W,
                    const PreparedSpectrum& s, double rbw, double near, double far, double* power,
                    double* frequency) {
    const int32_t i = firstProductBin(f, s.N, near, far, s.halfBin);
    // Returning without a write leaves the NaN that the caller stored beforehand, which marks the
    // product as not found.
    if (i == 0) return;
    const BinValue product = largestOfThreeBins(ctx, W, i, s.N);
    *frequency = f->data[product.index - 1];
    *power = rbw * product.value;
}

// A 1-D array over a fixed buffer of four values.
struct FourValues {
    // The array holds the address of this object's own n, so a copied FourValues would still point
    // at the n of the original.
    explicit FourValues(double* values) : n(kComponents), array{values, &n, kComponents, 1, false} {}
    int32_t n;
    DynArray<double> array;
};

}  // namespace

void ImodDistortion(const CallContext* ctx, const DynArray<double>* xdata, DynArray<double>* ydata, double rbw,
                    const SpectrumKind& kind, double* imdPowDb, double* imdSpec, double* imdFreq, double* toiUpper,
                    double* toiLower) {
    double p[kComponents];
    // imdSpec is not set here: the early exit or the final conversion fills it.
    for (int32_t j = 0; j < kComponents; ++j) p[j] = imdPowDb[j] = imdFreq[j] = hm::nanValue();

    qrt_heapStackEnter();
    DynArray<double>* f = nullptr;
    dynArrayInit(ctx, &f, 1, true);
    DynArray<double>* W = ydata;
    const PreparedSpectrum s = prepareSpectrum(ctx, xdata, W, rbw, kind, f);
    if (s.N == 0) {
        for (int32_t j = 0; j < kComponents; ++j) imdSpec[j] = hm::nanValue();
        *toiUpper = *toiLower = hm::nanValue();
        dynArrayFree(&f);
        qrt_heapStackLeave();
        return;
    }

    // Each tone is cleared once measured, so the second search finds the next.
    const CallContext toneCtx = childContext(ctx, QUILLET_SITE("computeMaxFrequency"));
    const CallContext clearCtx = childContext(ctx, QUILLET_SITE("clearLocalPeak"));
    const ToneMeasure first = computeMaxFrequency(&toneCtx, f, W, rbw, s.df);
    p[0] = first.peakPower;
    imdFreq[0] = first.peakFrequency;
    clearLocalPeak(&clearCtx, W, first.peakIndex);
    const ToneMeasure second = computeMaxFrequency(&toneCtx, f, W, rbw, s.df);
    p[1] = second.peakPower;
    imdFreq[1] = second.peakFrequency;
    clearLocalPeak(&clearCtx, W, second.peakIndex);

    double cL = first.centroid;
    double cH = second.centroid;
    // The test uses peak frequencies, but powers and centroids must change places too. If the
    // stronger tone is at 110 and the other at 100, slot 0 ends up with the tone at 100 and cL
    // with its centroid.
    if (imdFreq[0] > imdFreq[1]) {
        const double power = p[0], frequency = imdFreq[0];
        p[0] = p[1];
        imdFreq[0] = imdFreq[1];
        p[1] = power;
        imdFreq[1] = frequency;
        cL = second.centroid;
        cH = first.centroid;
    }
    // The products are located from the tones' centroids.
    measureProduct(ctx, f, W, s, rbw, cL, cH, &p[2], &imdFreq[2]);
    measureProduct(ctx, f, W, s, rbw, cH, cL, &p[3], &imdFreq[3]);

    // spec and decibels wrap the caller's buffers, so the conversions write straight into the
    // results.
    FourValues powers(p), spec(imdSpec), decibels(imdPowDb);
    const CallContext specCtx = childContext(ctx, QUILLET_SITE("computeSpectrumFromPSD"));
    computeSpectrumFromPSD(&specCtx, &powers.array, rbw, kind.isPowerSpec, kind.isDecibelUnit, &spec.array);
    const CallContext logCtx = childContext(ctx, QUILLET_SITE("log10"));
    log10Values(&logCtx, &powers.array, &decibels.array);
    // The intercepts below need decibels, so this scaling comes first. With both tones at 0 dB and
    // the upper product at -60 dB, toiUpper is (0 + 60) * 0.5 + 0 = 30. A product left at NaN
    // makes its intercept NaN.
    for (int32_t j = 0; j < kComponents; ++j) imdPowDb[j] = imdPowDb[j] * 10.0;

    *toiUpper = (imdPowDb[0] - imdPowDb[3]) * 0.5 + imdPowDb[1];
    *toiLower = (imdPowDb[1] - imdPowDb[2]) * 0.5 + imdPowDb[0];
    dynArrayFree(&f);
    qrt_heapStackLeave();
}

}  // namespace quillet
