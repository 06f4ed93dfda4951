// HarmonicDistortion through the gateway: small spectra whose figures are
// exact in binary, the harmonic search and its strict test, the 0.7 x N rule
// of the noise estimate, the numHarmonics checks, mismatched inputs, and the
// caller's inputs byte for byte unchanged after every call.
#include <cmath>
#include <vector>

#include "host/host_messages.h"
#include "measure/distortion_support.h"
#include "runtime/message_ids.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;

class HarmonicDistortionTest : public LeakCheckedTest {};

struct Harmonics {
    std::vector<double> harmPow, harmSpec, harmFreq;
    double totHarmPow, noisePow, maxSpurPow;
};

Harmonics harmonicDistortion(const SpectrumInput& in, double numHarmonics) {
    std::vector<ArrayPtr> extra;
    extra.push_back(scalar(numHarmonics));
    const auto r = callKeepingInputs("HarmonicDistortion", in, std::move(extra), 6);
    if (r.size() != 6) return {};
    return {host::doubleValues(r[0].get()), host::doubleValues(r[1].get()), host::doubleValues(r[2].get()),
            host::doubleValues(r[3].get())[0], host::doubleValues(r[4].get())[0],
            host::doubleValues(r[5].get())[0]};
}

host::ErrorReport harmonicError(const SpectrumInput& in, double numHarmonics) {
    std::vector<ArrayPtr> extra;
    extra.push_back(scalar(numHarmonics));
    host::ErrorReport report;
    const auto r = callKeepingInputs("HarmonicDistortion", in, std::move(extra), 6, &report);
    EXPECT_TRUE(r.empty()) << "the call should have failed";
    return report;
}

// 20 bins at 0 ... 19 over the alternating floor: DC 0.25 at f = 0, the
// fundamental 8 at f = 4, harmonics 0.5 at 8 and 0.25 at 12.
SpectrumInput oneTone() {
    SpectrumInput in;
    in.f = evenlySpaced(20);
    in.y = alternatingFloor(20);
    in.y[0] = 0.25;
    in.y[4] = 8;
    in.y[8] = 0.5;
    in.y[12] = 0.25;
    return in;
}

SpectrumInput scaled(SpectrumInput in, double factor) {
    for (double& v : in.y) v *= factor;
    return in;
}

TEST_F(HarmonicDistortionTest, FiguresOfSmallSpectra) {
    struct Case {
        const char* name;
        SpectrumInput in;
        double numHarmonics;
        Harmonics expected;
    };
    SpectrumInput power = scaled(oneTone(), 2);
    power.rbw = 2;
    power.isPowerSpec = true;
    SpectrumInput edges = oneTone();
    edges.f = evenlySpaced(20, 0.5);
    const Case cases[] = {
        // J = 2 (DC and the bin after it) + 3 (fundamental) + 3 x 3 (orders
        // 2 to 4) = 14, exactly 0.7 x N: the remaining 0.6875 plus 14 bins of
        // the median 1/8. Order 4 takes the floor at f = 16; order 5 (f = 20)
        // lies beyond the spectrum.
        {"linear density",
         oneTone(),
         5,
         {{8, 0.5, 0.25, 0.125, kNaN}, {8, 0.5, 0.25, 0.125, kNaN}, {4, 8, 12, 16, kNaN}, 0.875, 2.4375, 0.5}},
        // Powers per rbw = 2: a window of two bins each side, powers doubled,
        // the noise an integral of the density.
        {"power spectrum",
         power,
         5,
         {{16, 1, 0.5, 0.25, kNaN}, {16, 1, 0.5, 0.25, kNaN}, {4, 8, 12, 16, kNaN}, 1.75, 2.4375, 1}},
        // No harmonic loop: the largest remaining bin is the spurious one.
        {"fundamental only", oneTone(), 1, {{8}, {8}, {4}, 0, 1.9375 + 5 * 0.125, 0.5}},
        // Bins at 0.5, 1.5, ...: DC found at exactly half a bin; orders 2 and 4
        // fall exactly on bin edges and are not found; order 3 (13.5) takes
        // the larger neighbour at 12.5.
        {"bin edges",
         edges,
         5,
         {{8, kNaN, 0.25, kNaN, kNaN}, {8, kNaN, 0.25, kNaN, kNaN}, {4.5, kNaN, 12.5, kNaN, kNaN}, 0.25,
          1.5625 + 8 * 0.125, 0.5}},
    };
    for (const Case& c : cases) {
        const Harmonics r = harmonicDistortion(c.in, c.numHarmonics);
        EXPECT_TRUE(bitsEqual(c.expected.harmPow, r.harmPow)) << c.name;
        EXPECT_TRUE(bitsEqual(c.expected.harmSpec, r.harmSpec)) << c.name;
        EXPECT_TRUE(bitsEqual(c.expected.harmFreq, r.harmFreq)) << c.name;
        EXPECT_TRUE(bitsEqual({c.expected.totHarmPow, c.expected.noisePow, c.expected.maxSpurPow},
                              {r.totHarmPow, r.noisePow, r.maxSpurPow}))
            << c.name;
    }
}

// The noise estimate is NaN once more than 0.7 x N bins were cleared, the
// product 0.7 x N rounded as a double: 14 for N = 20, 62.99999999999999 for
// N = 90. The DC skirt falls over k bins, the fundamental clears 3; the six
// bins left of N = 20 (0.5625 in all) have the median (1/8 + 1/16) / 2.
TEST_F(HarmonicDistortionTest, NoiseNaNWhenTooMuchWasCleared) {
    struct Case {
        size_t N, k;
        bool noiseNaN;
    };
    const Case cases[] = {{20, 11, false}, {20, 12, true}, {90, 59, false}, {90, 60, true}};
    for (const Case& c : cases) {
        SpectrumInput in;
        in.f = evenlySpaced(c.N);
        in.y = alternatingFloor(c.N);
        for (size_t i = 0; i < c.k; ++i) in.y[i] = static_cast<double>(c.k - i) / 64;
        in.y[c.N - 4] = 8;  // an odd bin
        const Harmonics r = harmonicDistortion(in, 1);
        EXPECT_EQ(std::isnan(r.noisePow), c.noiseNaN) << "N " << c.N << " J " << c.k + 3;
        EXPECT_TRUE(bitsEqual({8, static_cast<double>(c.N - 4), 0.125},
                              {r.harmPow[0], r.harmFreq[0], r.maxSpurPow}));
        if (c.N == 20 && !c.noiseNaN) {
            EXPECT_EQ(r.noisePow, 0.5625 + 14 * 0.09375);
        }
    }
}

// NaN bins at the start of a spectrum without DC never win the largest
// remaining bin (a spur of 3 above the harmonics): it is the one of the same
// spectrum with those bins at 0, and the noise, a sum over every bin, is NaN.
TEST_F(HarmonicDistortionTest, LeadingNaNBinsTakeNoPartInTheLargestRemainingBin) {
    const std::vector<std::vector<size_t>> nanBins = {{0}, {0, 1}, {0, 1, 2}, {0, 2}};
    for (const std::vector<size_t>& bins : nanBins) {
        SpectrumInput zeros = oneTone();
        zeros.f = evenlySpaced(20, 1.0);
        zeros.y[16] = 3.0;
        SpectrumInput nans = zeros;
        for (size_t b : bins) {
            zeros.y[b] = 0.0;
            nans.y[b] = kNaN;
        }
        const Harmonics expected = harmonicDistortion(zeros, 4);
        const Harmonics r = harmonicDistortion(nans, 4);
        EXPECT_TRUE(bitsEqual({expected.maxSpurPow, expected.totHarmPow}, {r.maxSpurPow, r.totHarmPow}))
            << ::testing::PrintToString(bins);
        EXPECT_TRUE(std::isnan(r.noisePow)) << ::testing::PrintToString(bins);
    }
}

TEST_F(HarmonicDistortionTest, DecibelDisplayGivesTheLogarithmsOfThePowers) {
    SpectrumInput in = oneTone();
    for (double& v : in.y) v = 10 * std::log10(v);
    in.isDecibelUnit = true;
    in.rbw = 4;
    const Harmonics r = harmonicDistortion(in, 5);
    ASSERT_EQ(r.harmPow.size(), 5u);
    const double expectedPow[] = {32, 2, 1, 0.5};
    for (size_t h = 0; h < 4; ++h) {
        EXPECT_NEAR(r.harmPow[h], expectedPow[h], expectedPow[h] * 1e-14);
        EXPECT_TRUE(bitsEqual({std::log10(r.harmPow[h] / 4) * 10}, {r.harmSpec[h]})) << h;
    }
    EXPECT_TRUE(std::isnan(r.harmSpec[4]));
}

TEST_F(HarmonicDistortionTest, EmptyOneSidedSpectrumGivesNaN) {
    SpectrumInput in;
    in.f = {-3, -2, -1};
    in.y = {1, 5, 1};
    in.isTwoSided = true;
    for (double numHarmonics : {0.0, 1.0, 4.0}) {
        const Harmonics r = harmonicDistortion(in, numHarmonics);
        const std::vector<double> nans(static_cast<size_t>(numHarmonics), kNaN);
        EXPECT_TRUE(bitsEqual(nans, r.harmPow));
        EXPECT_TRUE(bitsEqual(nans, r.harmSpec));
        EXPECT_TRUE(bitsEqual(nans, r.harmFreq));
        EXPECT_TRUE(bitsEqual({kNaN, kNaN, kNaN}, {r.totHarmPow, r.noisePow, r.maxSpurPow}));
    }
}

// A two-sided trace: the negative half is dropped, not folded, and the DC
// bin is not doubled; the caller's frequencies keep their negative half.
TEST_F(HarmonicDistortionTest, TwoSidedTraceUsesThePositiveHalf) {
    SpectrumInput one = oneTone();
    SpectrumInput two;
    two.isTwoSided = true;
    two.f = evenlySpaced(39, -19);
    two.y.assign(one.y.rbegin(), one.y.rend() - 1);
    two.y.insert(two.y.end(), one.y.begin(), one.y.end());
    const Harmonics a = harmonicDistortion(one, 5);
    const Harmonics b = harmonicDistortion(two, 5);
    EXPECT_TRUE(bitsEqual(a.harmPow, b.harmPow));
    EXPECT_TRUE(bitsEqual(a.harmFreq, b.harmFreq));
    EXPECT_TRUE(bitsEqual({a.totHarmPow, a.noisePow, a.maxSpurPow}, {b.totHarmPow, b.noisePow, b.maxSpurPow}));
}

TEST_F(HarmonicDistortionTest, NumHarmonicsChecksComeFirst) {
    struct Case {
        double numHarmonics;
        const char* identifier;
    };
    const Case cases[] = {
        {-1, host::id::Negative},          {kNaN, host::id::Negative},       {-INFINITY, host::id::Negative},
        {-0.5, host::id::Negative},        {2.5, host::id::NonInteger},      {INFINITY, host::id::NonInteger},
        {2147483648.0, host::id::NonInteger},
    };
    SpectrumInput empty;  // would raise the index error if the check came later
    for (const Case& c : cases) {
        EXPECT_EQ(harmonicError(empty, c.numHarmonics).identifier, c.identifier) << c.numHarmonics;
        EXPECT_EQ(harmonicError(oneTone(), c.numHarmonics).identifier, c.identifier) << c.numHarmonics;
    }
    // None asked for with bins present: the write of the fundamental fails.
    EXPECT_EQ(harmonicError(oneTone(), 0).identifier, host::id::IndexOutOfRange);
    EXPECT_EQ(harmonicError(empty, 0).identifier, host::id::IndexOutOfRange);
}

// xdata and ydata of different lengths are not compared; each case stops
// where its first read falls outside an array, or gives its figures.
TEST_F(HarmonicDistortionTest, MismatchedLengthsStopCleanly) {
    struct Case {
        SpectrumInput in;
        double numHarmonics;
        const char* identifier;  // null: succeeds
    };
    auto input = [](std::vector<double> f, std::vector<double> y, bool twoSided) {
        SpectrumInput in;
        in.f = std::move(f);
        in.y = std::move(y);
        in.isTwoSided = twoSided;
        return in;
    };
    const Case cases[] = {
        {input({0, 1, 2, 3, 4}, {0.1, 5, 0.1}, false), 1, nullptr},
        {input({0, 1, 2, 3, 4}, {0.1, 5, 0.1}, false), 2, host::id::IndexOutOfRange},
        {input({-1, 0, 1}, {1}, true), 1, host::id::IndexOutOfRange},
        {input({-2, -1, 0}, {1}, true), 1, msg::SubsDelDimMismatch},
        {input({0, 1, 2}, {1, 0.1, 5, 0.1, 9}, false), 1, msg::DotInputSizeMismatch},
        {input({0}, {1, 0.1, 5}, false), 1, msg::PotentialVectorVector},
        {input({0, 1, 2}, {}, false), 1, host::id::IndexOutOfRange},
    };
    for (const Case& c : cases) {
        std::vector<ArrayPtr> extra;
        extra.push_back(scalar(c.numHarmonics));
        host::ErrorReport report;
        const auto r = callKeepingInputs("HarmonicDistortion", c.in, std::move(extra), 6, &report);
        if (c.identifier == nullptr) {
            EXPECT_EQ(r.size(), 6u) << report.identifier;
        } else {
            EXPECT_EQ(report.identifier, c.identifier) << ::testing::PrintToString(c.in.y);
        }
    }
}

// With ydata longer than xdata, N is the length of f: the three bins of a
// harmonic at the last bin of f end there, though W goes on (its extra bin,
// 3, is not taken for order 3), while the remaining maximum and the
// clearing walks see all of W.
TEST_F(HarmonicDistortionTest, YdataLongerThanXdataSearchesTheBinsOfF) {
    SpectrumInput in;
    in.f = evenlySpaced(10);
    in.y = {0.125, 0.0625, 0.125, 8, 0.125, 0.0625, 0.25, 0.0625, 0.125, 0.5, 3};
    const Harmonics r = harmonicDistortion(in, 3);
    EXPECT_TRUE(bitsEqual({8, 0.25, 0.5}, r.harmPow));
    EXPECT_TRUE(bitsEqual({3, 6, 9}, r.harmFreq));
    EXPECT_TRUE(bitsEqual({0.75, 3}, {r.totHarmPow, r.maxSpurPow}));
}

// Negative linear values are measured as they are: the harmonic of order 3
// in a negative stretch has a negative power, shown as it is.
TEST_F(HarmonicDistortionTest, NegativeLinearValuesAreMeasuredAsTheyAre) {
    SpectrumInput in = oneTone();
    in.y[11] = in.y[12] = in.y[13] = -1;
    const Harmonics r = harmonicDistortion(in, 3);
    EXPECT_TRUE(bitsEqual({8, 0.5, -1}, r.harmPow));
    EXPECT_TRUE(bitsEqual({8, 0.5, -1}, r.harmSpec));
    EXPECT_TRUE(bitsEqual({4, 8, 11}, r.harmFreq));
}

TEST_F(HarmonicDistortionTest, EveryAllocationFailsCleanly) {
    SpectrumInput in = oneTone();
    in.f = evenlySpaced(39, -19);
    in.y = alternatingFloor(39);
    in.isTwoSided = true;
    const Harmonics expected = harmonicDistortion(in, 4);
    int64_t failures = 0;
    for (int64_t k = 1;; ++k) {
        std::vector<ArrayPtr> args = spectrumArgs(in);
        args.push_back(scalar(4));
        host::failModuleAllocationAt(k);
        try {
            auto results = call("HarmonicDistortion", args, 6);
            host::failModuleAllocationAt(0);
            EXPECT_TRUE(bitsEqual(expected.harmPow, host::doubleValues(results[0].get())));
            break;
        } catch (const host::CallError& error) {
            ASSERT_TRUE(host::injectedFailureFired()) << error.what();
            EXPECT_EQ(error.report().identifier, host::id::OutOfMemory);
            ++failures;
        }
        EXPECT_TRUE(sameBytes(in.f, args[0].get()));
        ASSERT_LT(k, 1000);
    }
    host::failModuleAllocationAt(0);
    EXPECT_GT(failures, 5);
}

}  // namespace
}  // namespace quillet::test
