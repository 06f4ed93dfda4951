// The spectrum helpers of the distortion measurements, run as host calls on
// small spectra: the one-sided density, clearing a peak, locating a tone,
// display units, and the shared preparation with its DC clearing.
#include <cmath>
#include <vector>

#include "host/host_messages.h"
#include "measure/src/spectrum/spectrum_helpers.h"
#include "runtime/message_ids.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

class SpectrumHelpersTest : public LeakCheckedTest {};

std::vector<double> valuesOf(const DynArray<double>* a) { return {a->data.get(), a->data.get() + numel(a)}; }

// The plain left-to-right dot product; the test spectra are dyadic, so every
// order of the BLAS gives these bits.
double plainDot(const std::vector<double>& x, const std::vector<double>& y, size_t lo, size_t hi) {
    double total = 0.0;
    for (size_t i = lo; i <= hi; ++i) total += x[i] * y[i];
    return total;
}

TEST_F(SpectrumHelpersTest, OneSidedDensityFromEachDisplayForm) {
    struct Case {
        std::vector<double> f, P;
        double rbw;
        bool isPowerSpec, isDecibelUnit;
        std::vector<double> expectedF, expectedP;
    };
    const double k = kDecibelFactor;
    const Case cases[] = {
        // dB: the product first, then the exponential.
        {{0, 1, 2}, {0, 10, -30}, 1, false, true, {0, 1, 2}, {1, std::exp(10 * k), std::exp(-30 * k)}},
        {{0}, {1}, 1000, true, false, {0}, {1.0 / 1000}},
        // Both: linear first, then per resolution bandwidth.
        {{0, 1}, {10, kNaN}, 4, true, true, {0, 1}, {std::exp(10 * k) / 4, kNaN}},
        {{0, 1, 2}, {3, 4, 5}, 7, false, false, {0, 1, 2}, {3, 4, 5}},
        // Two-sided: the negative bins go, f = 0 stays; no folding.
        {{-2, -1, 0, 1, 2}, {1, 2, 3, 4, 5}, 1, false, false, {0, 1, 2}, {3, 4, 5}},
        {{-2, -1}, {1, 2}, 1, false, false, {}, {}},
        // The bins are chosen on f, wherever they are.
        {{-1, 3, -2, 4}, {1, 2, 3, 4}, 1, false, false, {3, 4}, {2, 4}},
        // f(1) not negative (NaN included): nothing deleted.
        {{0, -1}, {1, 2}, 1, false, false, {0, -1}, {1, 2}},
        {{kNaN, -1}, {1, 2}, 1, false, false, {kNaN, -1}, {1, 2}},
        // P longer than f: the elements beyond the mask are kept.
        {{-1, 0}, {1, 2, 3}, 1, false, false, {0}, {2, 3}},
    };
    for (const Case& c : cases) {
        Borrowed f(c.f), P(c.P);
        runKernel([&](const CallContext* ctx) {
            computeOneSidedPSD(ctx, f.get(), P.get(), c.rbw, c.isPowerSpec, c.isDecibelUnit);
        });
        EXPECT_TRUE(bitsEqual(c.expectedF, valuesOf(f.get()))) << ::testing::PrintToString(c.f);
        EXPECT_TRUE(bitsEqual(c.expectedP, valuesOf(P.get()))) << ::testing::PrintToString(c.P);
    }
    // Up to rounding: 10 dB is ten, -30 dB a thousandth.
    EXPECT_NEAR(std::exp(10 * k), 10.0, 1e-14);
    EXPECT_NEAR(std::exp(-30 * k), 1e-3, 1e-18);
}

TEST_F(SpectrumHelpersTest, OneSidedDensityErrors) {
    struct Case {
        std::vector<double> f, P;
        const char* identifier;
    };
    const Case cases[] = {
        {{}, {}, host::id::IndexOutOfRange},
        {{}, {1, 2}, host::id::IndexOutOfRange},
        // A negative bin beyond the end of P.
        {{-2, -1, 0}, {1}, msg::SubsDelDimMismatch},
    };
    for (const Case& c : cases) {
        Borrowed f(c.f), P(c.P);
        const host::ErrorReport report = kernelError(
            [&](const CallContext* ctx) { computeOneSidedPSD(ctx, f.get(), P.get(), 1, false, false); });
        EXPECT_EQ(report.identifier, c.identifier) << ::testing::PrintToString(c.f);
    }
}

TEST_F(SpectrumHelpersTest, ClearLocalPeakWalksTheSkirtsAndCounts) {
    struct Case {
        std::vector<double> P;
        int32_t k;
        std::vector<double> expected;
        int32_t count;
    };
    const Case cases[] = {
        {{1, 3, 5, 4, 2, 6}, 3, {0, 0, 0, 0, 0, 6}, 5},
        // A plateau is cleared with the peak, from any of its bins.
        {{5, 5, 5}, 2, {0, 0, 0}, 3},
        {{5, 5, 5}, 1, {0, 0, 0}, 3},
        {{5, 5, 5}, 3, {0, 0, 0}, 3},
        // At the first bin it walks only up, at the last only down.
        {{1, 2, 3}, 1, {0, 2, 3}, 1},
        {{3, 2, 1}, 3, {3, 2, 0}, 1},
        {{7}, 1, {0}, 1},
        // NaN stops both walks.
        {{1, kNaN, 5, 4, kNaN, 1}, 3, {1, kNaN, 0, 0, kNaN, 1}, 2},
        // Earlier zeros are walked through and counted again.
        {{1, 0, 0, 3, 2, 0, 0, 1}, 4, {1, 0, 0, 0, 0, 0, 0, 1}, 6},
        {{0, 0, 0}, 2, {0, 0, 0}, 3},
        // A clearing that is not at a maximum still takes the descending side.
        {{9, 4, 2, 3}, 2, {9, 0, 0, 3}, 2},
    };
    for (const Case& c : cases) {
        Borrowed P(c.P);
        int32_t count = 0;
        runKernel([&](const CallContext* ctx) { count = clearLocalPeak(ctx, P.get(), c.k); });
        EXPECT_EQ(count, c.count) << ::testing::PrintToString(c.P) << " k " << c.k;
        EXPECT_TRUE(bitsEqual(c.expected, valuesOf(P.get()))) << ::testing::PrintToString(c.P);
    }
    for (int32_t k : {0, 4}) {
        Borrowed P({1, 2, 3});
        EXPECT_EQ(kernelError([&](const CallContext* ctx) { clearLocalPeak(ctx, P.get(), k); }).identifier,
                  host::id::IndexOutOfRange);
    }
}

TEST_F(SpectrumHelpersTest, MaxFrequencyWindowAndTone) {
    struct Case {
        std::vector<double> f, P;
        double rbw, df;
        int32_t c;
        size_t lo, hi;  // the window, 0-based and inclusive
    };
    const std::vector<double> f10{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> p10{0.25, 0.5, 1, 2, 8, 4, 0.5, 0.125, 1, 0.0625};
    const Case cases[] = {
        {f10, p10, 0.5, 1, 5, 3, 5},   // rbw < df: one bin on each side
        {f10, p10, 1, 1, 5, 3, 5},
        {f10, p10, 2.5, 1, 5, 1, 7},   // 2.5 bins: three on each side
        {f10, p10, 100, 1, 5, 0, 9},   // clipped at both ends
        {f10, p10, kNaN, 1, 5, 3, 5},  // NaN quotient: one bin
        {f10, p10, 1, 0, 5, 0, 9},     // df = 0: an infinite span
        {f10, p10, -3, 1, 5, 3, 5},
        // The peak at the first bin: 1 ... 1 + span; at the last bin.
        {f10, {9, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2, 1, 1, 0, 2},
        {f10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 9}, 1, 1, 10, 8, 9},
        // The first of equal maxima, NaN skipped.
        {{0, 1, 2, 3, 4}, {kNaN, 2, 7, 7, 1}, 1, 1, 3, 1, 3},
        {{0, 1, 2}, {kNaN, kNaN, kNaN}, 1, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        Borrowed f(c.f), P(c.P);
        ToneMeasure tone{};
        runKernel([&](const CallContext* ctx) { tone = computeMaxFrequency(ctx, f.get(), P.get(), c.rbw, c.df); });
        double total = c.P[c.lo];
        for (size_t i = c.lo + 1; i <= c.hi; ++i) total += c.P[i];
        const double centroid = plainDot(c.f, c.P, c.lo, c.hi) / total;
        const size_t at = static_cast<size_t>(c.c - 1);
        EXPECT_EQ(tone.peakIndex, c.c);
        EXPECT_TRUE(bitsEqual({centroid, c.f[at], c.rbw * c.P[at]},
                              {tone.centroid, tone.peakFrequency, tone.peakPower}))
            << ::testing::PrintToString(c.P) << " rbw " << c.rbw;
    }
}

TEST_F(SpectrumHelpersTest, MaxFrequencyOfAZeroWindowFollowsIeee) {
    Borrowed f({0, 1, 2}), P({0, 0, 0}), minus({-1, 1, 0});
    ToneMeasure zero{}, signedSum{};
    runKernel([&](const CallContext* ctx) {
        zero = computeMaxFrequency(ctx, f.get(), P.get(), 1, 1);
        signedSum = computeMaxFrequency(ctx, f.get(), minus.get(), 1, 1);
    });
    EXPECT_TRUE(std::isnan(zero.centroid));
    EXPECT_EQ(signedSum.centroid, kInf);  // (0 * -1 + 1 * 1 + 2 * 0) / (-1 + 1 + 0)
}

TEST_F(SpectrumHelpersTest, MaxFrequencyErrors) {
    struct Case {
        std::vector<double> f, P;
        const char* identifier;
    };
    const Case cases[] = {
        {{0, 1}, {}, msg::MinOrMaxVarDimZero},
        // An empty window of a one-element f.
        {{0}, {1, 2, 9}, msg::PotentialVectorVector},
        // Windows of different lengths, f shorter or longer.
        {{0, 1}, {1, 1, 1, 9, 1}, msg::DotInputSizeMismatch},
        {{0, 1, 2}, {1, 1, 1, 1, 9}, msg::DotInputSizeMismatch},
        {{0, 1, 2, 3, 4, 5}, {1, 1, 9}, msg::DotInputSizeMismatch},
    };
    for (const Case& c : cases) {
        Borrowed f(c.f), P(c.P);
        const host::ErrorReport report =
            kernelError([&](const CallContext* ctx) { computeMaxFrequency(ctx, f.get(), P.get(), 1, 1); });
        EXPECT_EQ(report.identifier, c.identifier) << ::testing::PrintToString(c.P);
        EXPECT_TRUE(report.arguments.empty());
    }
}

TEST_F(SpectrumHelpersTest, SpectrumFromPSDInDisplayUnits) {
    struct Case {
        std::vector<double> values;
        double rbw;
        bool isPowerSpec, isDecibelUnit;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{10, 0, kNaN}, 10, false, true, {0, -kInf, kNaN}},
        {{10, 0.5}, 10, true, true, {10, std::log10(0.5) * 10}},
        {{10, -1}, 4, false, false, {2.5, -0.25}},
        {{10, -1}, 4, true, false, {10, -1}},
        {{3}, 7, false, true, {std::log10(3.0 / 7) * 10}},
        {{}, 1, false, true, {}},
    };
    for (const Case& c : cases) {
        Borrowed values(c.values), y({});
        runKernel([&](const CallContext* ctx) {
            qrt_heapStackEnter();
            DynArray<double>* out = nullptr;
            dynArrayInit(ctx, &out, 1, true);
            computeSpectrumFromPSD(ctx, values.get(), c.rbw, c.isPowerSpec, c.isDecibelUnit, out);
            EXPECT_TRUE(bitsEqual(c.expected, valuesOf(out))) << ::testing::PrintToString(c.values);
            dynArrayFree(&out);
            qrt_heapStackLeave();
        });
    }
}

TEST_F(SpectrumHelpersTest, NegativeValueInDecibelsRaisesBeforeAnyLogarithm) {
    // The conversion runs in place: the values must be untouched after the raise.
    Borrowed values({4, kNaN, -1, 2});
    const host::ErrorReport report = kernelError([&](const CallContext* ctx) {
        computeSpectrumFromPSD(ctx, values.get(), 1, true, true, values.get());
    });
    EXPECT_EQ(report.identifier, msg::ElFunDomainError);
    EXPECT_EQ(report.arguments, (std::vector<host::MessageValue>{std::string("log10")}));
    EXPECT_TRUE(bitsEqual({4, kNaN, -1, 2}, valuesOf(values.get())));
}

// The DC bin: the first within half a bin of 0, inclusive; doubled before it
// is cleared unless the trace is two-sided.
TEST_F(SpectrumHelpersTest, PreparationClearsTheDcComponent) {
    struct Case {
        std::vector<double> f, P;
        bool isTwoSided;
        int32_t N, dcCleared;
        std::vector<double> expectedW;
    };
    const Case cases[] = {
        // Doubled, 0.5 covers 0.4 and the walk goes on; not doubled it stops.
        {{0, 1, 2, 3}, {0.25, 0.4, 1, 0.5}, false, 4, 2, {0, 0, 1, 0.5}},
        {{0, 1, 2, 3}, {0.25, 0.4, 1, 0.5}, true, 4, 1, {0, 0.4, 1, 0.5}},
        // Exactly half a bin from 0 is DC.
        {{0.5, 1.5, 2.5}, {3, 1, 2}, false, 3, 2, {0, 0, 2}},
        // Just beyond: no DC bin, nothing cleared.
        {{0.5000000000000001, 1.5000000000000002, 2.5000000000000004}, {3, 1, 2}, false, 3, 0, {3, 1, 2}},
        // A two-sided trace: the DC bin is the first after the deletion.
        {{-2, -1, 0, 1, 2}, {9, 9, 4, 1, 2}, true, 3, 2, {0, 0, 2}},
        {{-1, -0.5}, {1, 2}, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Borrowed x(c.f), W(c.P);
        PreparedSpectrum s{};
        std::vector<double> f;
        runKernel([&](const CallContext* ctx) {
            qrt_heapStackEnter();
            DynArray<double>* copy = nullptr;
            dynArrayInit(ctx, &copy, 1, true);
            s = prepareSpectrum(ctx, x.get(), W.get(), 1, SpectrumKind{false, false, c.isTwoSided}, copy);
            f = valuesOf(copy);
            dynArrayFree(&copy);
            qrt_heapStackLeave();
        });
        EXPECT_EQ(s.N, c.N) << ::testing::PrintToString(c.f);
        EXPECT_EQ(s.dcCleared, c.dcCleared) << ::testing::PrintToString(c.f);
        EXPECT_TRUE(bitsEqual(c.expectedW, valuesOf(W.get()))) << ::testing::PrintToString(c.f);
        EXPECT_TRUE(bitsEqual(c.f, x.values)) << "the frequencies are the caller's";
        EXPECT_EQ(f.size(), static_cast<size_t>(c.N));
    }
}

TEST(BinWidth, IsTheMeanOfTheSuccessiveDifferences) {
    struct Case {
        std::vector<double> f;
        double expected;
    };
    const Case cases[] = {
        {{}, kNaN},
        {{5}, kNaN},
        {{0, 2}, 2},
        // (0.1 + 0.2) + 0.3 over 3, differences formed one by one.
        {{0, 0.1, 0.30000000000000004, 0.6000000000000001}, ((0.1 + (0.30000000000000004 - 0.1)) +
                                                              (0.6000000000000001 - 0.30000000000000004)) / 3},
    };
    for (const Case& c : cases) {
        Borrowed f(c.f);
        EXPECT_TRUE(bitsEqual({c.expected}, {binWidth(f.get())})) << ::testing::PrintToString(c.f);
    }
}

TEST_F(SpectrumHelpersTest, LargestOfThreeBins) {
    struct Case {
        std::vector<double> W;
        int32_t i, N;
        double value;
        int32_t index;
    };
    const Case cases[] = {
        {{1, 5, 5, 2}, 3, 4, 5, 2},     // the first of equal values
        {{7, 1, 2}, 1, 3, 7, 1},        // at the first bin: two bins
        {{1, 2, 7}, 3, 3, 7, 3},
        {{kNaN, kNaN, 3}, 2, 3, 3, 3},  // NaN skipped
        {{1, kNaN, kNaN, kNaN}, 3, 4, kNaN, 2},
    };
    for (const Case& c : cases) {
        Borrowed W(c.W);
        BinValue v{};
        runKernel([&](const CallContext* ctx) { v = largestOfThreeBins(ctx, W.get(), c.i, c.N); });
        EXPECT_TRUE(bitsEqual({c.value}, {v.value})) << ::testing::PrintToString(c.W);
        EXPECT_EQ(v.index, c.index) << ::testing::PrintToString(c.W);
    }
    Borrowed shorter({1, 2});
    EXPECT_EQ(kernelError([&](const CallContext* ctx) { largestOfThreeBins(ctx, shorter.get(), 2, 3); }).identifier,
              host::id::IndexOutOfRange);
}

}  // namespace
}  // namespace quillet::test
