// The spectrum preparation and tone locating shared by HarmonicDistortion
// and ImodDistortion. A spectrum is f (bin frequencies, ascending, uniformly
// spaced) and P (one value per bin); indices are 1-based.
#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/HarmonicDistortion.h"

namespace quillet {

// exp(x * kDecibelFactor) is 10^(x / 10). The written digits stand; they are
// one unit in the last place above the double nearest ln(10) / 10.
inline constexpr double kDecibelFactor = 0.23025850929940458;

// Brings a displayed trace to a one-sided linear density, in place: values
// in dB become linear, powers per resolution bandwidth become densities, and
// when f(1) < 0 every bin with f(i) < 0 is deleted from P and then from f
// (the bins chosen on f first; their power is dropped). f and P must be
// private: both are written. An empty f raises the index error.
void computeOneSidedPSD(const CallContext* ctx, DynArray<double>* f, DynArray<double>* P, double rbw,
                        bool isPowerSpec, bool isDecibelUnit);

// Sets the peak at bin k and the skirts that do not rise away from it to 0,
// and returns the number of bins set. Equal neighbours are cleared with the
// peak, a NaN stops a walk, and bins cleared before are walked through (and
// counted) again. k outside 1 ... N raises the index error.
int32_t clearLocalPeak(const CallContext* ctx, DynArray<double>* P, int32_t k);

struct ToneMeasure {
    double centroid;       // power-weighted mean frequency of the peak's window
    double peakFrequency;  // f(peakIndex)
    double peakPower;      // rbw * P(peakIndex)
    int32_t peakIndex;     // the first largest bin of P (NaN skipped)
};

// Measures the strongest bin of P. The window takes max(ceil(rbw / df), 1)
// bins on each side of it; the centroid is dot(f, P) over the window (BLAS
// ddot) divided by the left-to-right sum of P over it. An empty P raises
// "Vantor:toolbox:vek_min_or_max_varDimZero"; f and P of different lengths
// can raise "Vantor:FE:PotentialVectorVector" (an empty window of a
// one-element f), "ORVEX:dot:InputSizeMismatch" (windows of different
// lengths) or the index error (a peak beyond the end of f).
ToneMeasure computeMaxFrequency(const CallContext* ctx, const DynArray<double>* f, const DynArray<double>* P,
                                double rbw, double df);

// Linear powers back in the display's units: y = values (powers), or values
// / rbw (densities), then 10 * log10 when in dB; a negative value to be shown
// in dB raises "Vantor:toolbox:ElFunDomainError" ("log10") before any
// logarithm is taken. y is resized to the length of values; it may be values.
void computeSpectrumFromPSD(const CallContext* ctx, const DynArray<double>* values, double rbw, bool isPowerSpec,
                            bool isDecibelUnit, DynArray<double>* y);

// The bin width df: the mean of the successive differences of f (NaN for
// fewer than two bins).
double binWidth(const DynArray<double>* f);

// The component near bin i: the first largest of W(lo) ... W(hi), lo =
// max(1, i - 1), hi = min(i + 1, N), NaN skipped (W(lo) when all are NaN).
// The bins are checked against W.
struct BinValue {
    double value;
    int32_t index;
};
BinValue largestOfThreeBins(const CallContext* ctx, const DynArray<double>* W, int32_t i, int32_t N);

// The preparation both distortion measurements share: f becomes a private
// copy of xdata, (f, W) the one-sided linear density (computeOneSidedPSD),
// and when a bin lies within half a bin width of 0 (the first such) the DC
// component is cleared from W, doubled first for a one-sided trace.
struct PreparedSpectrum {
    int32_t N;         // bins left; 0 when none is (the rest is then unset)
    double df;         // bin width
    double halfBin;    // df * 0.5
    int32_t dcCleared; // bins the DC clearing set to 0
};
PreparedSpectrum prepareSpectrum(const CallContext* ctx, const DynArray<double>* xdata, DynArray<double>* W,
                                 double rbw, const SpectrumKind& kind, DynArray<double>* f);

}  // namespace quillet
