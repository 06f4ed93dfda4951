// ImodDistortion through the gateway: two tones over an alternating floor,
// either order of strength, products outside the spectrum, on a bin edge or
// in cleared bins, a single tone, the domain error, and the caller's inputs
// byte for byte unchanged after every call.
#include <cmath>
#include <vector>

#include "host/host_messages.h"
#include "measure/distortion_support.h"
#include "runtime/message_ids.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

class ImodDistortionTest : public LeakCheckedTest {};

struct Intermod {
    std::vector<double> imdPowDb, imdSpec, imdFreq;
    double toiUpper, toiLower;
};

Intermod imodDistortion(const SpectrumInput& in) {
    const auto r = callKeepingInputs("ImodDistortion", in, {}, 5);
    if (r.size() != 5) return {};
    for (size_t j = 0; j < 3; ++j) EXPECT_EQ(host::arrayDims(r[j].get()), (std::vector<int32_t>{4, 1}));
    return {host::doubleValues(r[0].get()), host::doubleValues(r[1].get()), host::doubleValues(r[2].get()),
            host::doubleValues(r[3].get())[0], host::doubleValues(r[4].get())[0]};
}

// 30 bins at 0 ... 29 over the alternating floor with the given components
// (0-based bin, value); the floor's 1/8 at f = 0 is the DC component.
SpectrumInput twoTone(std::initializer_list<std::pair<size_t, double>> components) {
    SpectrumInput in;
    in.f = evenlySpaced(30);
    in.y = alternatingFloor(30);
    for (const auto& [bin, value] : components) in.y[bin] = value;
    return in;
}

// The figures from the linear powers, as the measurement forms them.
Intermod expectedFrom(const std::vector<double>& p, const std::vector<double>& spec, const std::vector<double>& freq) {
    std::vector<double> db;
    for (double v : p) db.push_back(std::log10(v) * 10);
    return {db, spec, freq, (db[0] - db[3]) * 0.5 + db[1], (db[1] - db[2]) * 0.5 + db[0]};
}

TEST_F(ImodDistortionTest, TonesAndProducts) {
    struct Case {
        const char* name;
        SpectrumInput in;
        Intermod expected;
    };
    SpectrumInput power = twoTone({{10, 16}, {14, 8}, {6, 0.5}, {18, 1}});
    power.rbw = 2;
    power.isPowerSpec = true;
    for (double& v : power.y) v = v == 0.125 ? 0.25 : v == 0.0625 ? 0.125 : v;
    const Case cases[] = {
        // Tones at 10 and 14, products at 2 x 10 - 14 = 6 and 2 x 14 - 10 = 18.
        {"lower tone stronger", twoTone({{10, 8}, {14, 4}, {6, 0.25}, {18, 0.5}}),
         expectedFrom({8, 4, 0.25, 0.5}, {8, 4, 0.25, 0.5}, {10, 14, 6, 18})},
        {"upper tone stronger", twoTone({{10, 4}, {14, 8}, {6, 0.25}, {18, 0.5}}),
         expectedFrom({4, 8, 0.25, 0.5}, {4, 8, 0.25, 0.5}, {10, 14, 6, 18})},
        // Powers per rbw = 2: windows of two bins each side, powers rbw x density.
        {"power spectrum", power, expectedFrom({16, 8, 0.5, 1}, {16, 8, 0.5, 1}, {10, 14, 6, 18})},
        // The lower tone's centroid is 10.25 (1/16, 8.6875, 3 at 9, 10, 11):
        // 2 x 10.25 - 16 = 4.5 lies on the edge of bins 4 and 5 and is not
        // found; 2 x 16 - 10.25 = 21.75 is bin 22.
        {"product on a bin edge", twoTone({{10, 8.6875}, {11, 3}, {16, 8}}),
         expectedFrom({8.6875, 8, kNaN, 0.125}, {8.6875, 8, kNaN, 0.125}, {10, 16, kNaN, 22})},
        // 2 x 10 - 20 = 0 falls in the cleared DC bins: 0, -Inf dB, and an
        // intercept of +Inf; 2 x 20 - 10 = 30 lies beyond the spectrum.
        {"products cleared and outside", twoTone({{10, 8}, {20, 4}}),
         expectedFrom({8, 4, 0, kNaN}, {8, 4, 0, kNaN}, {10, 20, 0, kNaN})},
        // One tone: the second is the first largest bin left, the floor at
        // f = 2, whose centroid (0, 1/8, 1/16 at 1, 2, 3) is 7/3.
        {"single tone", twoTone({{10, 8}}),
         expectedFrom({0.125, 8, kNaN, 0.125}, {0.125, 8, kNaN, 0.125}, {2, 10, kNaN, 18})},
    };
    for (const Case& c : cases) {
        const Intermod r = imodDistortion(c.in);
        EXPECT_TRUE(bitsEqual(c.expected.imdPowDb, r.imdPowDb)) << c.name;
        EXPECT_TRUE(bitsEqual(c.expected.imdSpec, r.imdSpec)) << c.name;
        EXPECT_TRUE(bitsEqual(c.expected.imdFreq, r.imdFreq)) << c.name;
        EXPECT_TRUE(bitsEqual({c.expected.toiUpper, c.expected.toiLower}, {r.toiUpper, r.toiLower})) << c.name;
    }
    const Intermod cleared = imodDistortion(twoTone({{10, 8}, {20, 4}}));
    EXPECT_EQ(cleared.toiLower, kInf);
    EXPECT_TRUE(std::isnan(cleared.toiUpper));
}

TEST_F(ImodDistortionTest, EqualTonePowersGiveTheTextbookIntercept) {
    const Intermod r = imodDistortion(twoTone({{10, 8}, {14, 8}, {6, 0.5}, {18, 0.5}}));
    const double P = std::log10(8.0) * 10, product = std::log10(0.5) * 10;
    EXPECT_TRUE(bitsEqual({(P - product) * 0.5 + P, (P - product) * 0.5 + P}, {r.toiUpper, r.toiLower}));
}

TEST_F(ImodDistortionTest, PowerSpectrumInDecibelsShowsThePowersInDecibels) {
    SpectrumInput in = twoTone({{10, 8}, {14, 4}, {6, 0.25}, {18, 0.5}});
    for (double& v : in.y) v = 10 * std::log10(v * 3);
    in.rbw = 3;
    in.isPowerSpec = in.isDecibelUnit = true;
    const Intermod r = imodDistortion(in);
    EXPECT_TRUE(bitsEqual(r.imdPowDb, r.imdSpec));
    EXPECT_NEAR(r.imdPowDb[0], 10 * std::log10(24.0), 1e-12);
    EXPECT_TRUE(bitsEqual({10, 14, 6, 18}, r.imdFreq));
}

TEST_F(ImodDistortionTest, EmptyOneSidedSpectrumGivesNaN) {
    SpectrumInput in;
    in.f = {-2, -1};
    in.y = {3, 4};
    in.isTwoSided = true;
    const Intermod r = imodDistortion(in);
    const std::vector<double> nans(4, kNaN);
    EXPECT_TRUE(bitsEqual(nans, r.imdPowDb));
    EXPECT_TRUE(bitsEqual(nans, r.imdSpec));
    EXPECT_TRUE(bitsEqual(nans, r.imdFreq));
    EXPECT_TRUE(bitsEqual({kNaN, kNaN}, {r.toiUpper, r.toiLower}));
}

TEST_F(ImodDistortionTest, TwoSidedTraceUsesThePositiveHalf) {
    SpectrumInput one = twoTone({{10, 8}, {14, 4}, {6, 0.25}, {18, 0.5}});
    SpectrumInput two;
    two.isTwoSided = true;
    two.f = evenlySpaced(59, -29);
    two.y.assign(one.y.rbegin(), one.y.rend() - 1);
    two.y.insert(two.y.end(), one.y.begin(), one.y.end());
    const Intermod a = imodDistortion(one);
    const Intermod b = imodDistortion(two);
    EXPECT_TRUE(bitsEqual(a.imdPowDb, b.imdPowDb));
    EXPECT_TRUE(bitsEqual(a.imdFreq, b.imdFreq));
}

TEST_F(ImodDistortionTest, NegativePowersStopTheCall) {
    // Negative linear values at a product; a negative rbw makes every power
    // negative while the display values stay positive.
    SpectrumInput negativeProduct = twoTone({{10, 8}, {14, 4}, {5, -1}, {6, -1}, {7, -1}});
    SpectrumInput negativeRbw = twoTone({{10, 8}, {14, 4}});
    for (double& v : negativeRbw.y) v = 10 * std::log10(v);
    negativeRbw.isDecibelUnit = true;
    negativeRbw.rbw = -1;
    for (const SpectrumInput& in : {negativeProduct, negativeRbw}) {
        host::ErrorReport report;
        EXPECT_TRUE(callKeepingInputs("ImodDistortion", in, {}, 5, &report).empty());
        EXPECT_EQ(report.identifier, msg::ElFunDomainError);
        EXPECT_EQ(report.arguments, (std::vector<host::MessageValue>{std::string("log10")}));
    }
}

TEST_F(ImodDistortionTest, InputErrorsOfTheSpectrum) {
    struct Case {
        std::vector<double> f, y;
        bool isTwoSided;
        const char* identifier;
    };
    const Case cases[] = {
        {{}, {}, false, host::id::IndexOutOfRange},
        {{}, {1, 2}, false, host::id::IndexOutOfRange},
        {{-2, -1, 0}, {1}, true, msg::SubsDelDimMismatch},
        {{0, 1, 2}, {1, 0.1, 5, 0.1, 9}, false, msg::DotInputSizeMismatch},
        {{0}, {1, 0.1, 5}, false, msg::PotentialVectorVector},
    };
    for (const Case& c : cases) {
        SpectrumInput in;
        in.f = c.f;
        in.y = c.y;
        in.isTwoSided = c.isTwoSided;
        host::ErrorReport report;
        EXPECT_TRUE(callKeepingInputs("ImodDistortion", in, {}, 5, &report).empty());
        EXPECT_EQ(report.identifier, c.identifier) << ::testing::PrintToString(c.y);
    }
}

// With ydata longer than xdata, N is the length of f: the upper product
// found at the last bin of f (2 x 7.03 - 5) takes the larger of f = 8 and 9,
// not W's extra bin beyond f.
TEST_F(ImodDistortionTest, YdataLongerThanXdataSearchesTheBinsOfF) {
    SpectrumInput in;
    in.f = evenlySpaced(10);
    in.y = {0.125, 0.0625, 0.125, 0.0625, 0.125, 8, 0.125, 4, 0.125, 0.5, 3};
    const Intermod r = imodDistortion(in);
    EXPECT_TRUE(bitsEqual({5, 7, 2, 9}, r.imdFreq));
    EXPECT_TRUE(bitsEqual(expectedFrom({8, 4, 0.125, 0.5}, {}, {}).imdPowDb, r.imdPowDb));
}

TEST_F(ImodDistortionTest, EveryAllocationFailsCleanly) {
    SpectrumInput in;
    in.isTwoSided = true;
    in.f = evenlySpaced(59, -29);
    in.y = alternatingFloor(59);
    in.y[39] = 8;
    in.y[43] = 4;
    const Intermod expected = imodDistortion(in);
    int64_t failures = 0;
    for (int64_t k = 1;; ++k) {
        std::vector<ArrayPtr> args = spectrumArgs(in);
        host::failModuleAllocationAt(k);
        try {
            auto results = call("ImodDistortion", args, 5);
            host::failModuleAllocationAt(0);
            EXPECT_TRUE(bitsEqual(expected.imdFreq, host::doubleValues(results[2].get())));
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
