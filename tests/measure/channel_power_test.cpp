// computeChannelPower end to end through the gateway: the band's power by
// the rectangle rule over whole bins less the two excesses, the edge bins,
// and the NaN and 0x0 results of a band that cannot be measured.
#include <cmath>
#include <random>
#include <vector>

#include "host/host_messages.h"
#include "measure/spectral_model.h"
#include "runtime/message_ids.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

class ChannelPowerTest : public LeakCheckedTest {};

struct Results {
    double chanPower;
    std::vector<double> idx1, idx2;  // empty when 0x0
    double lowExcess, highExcess;
};

std::vector<ArrayPtr> channelPowerArgs(const std::vector<double>& Pxx, const std::vector<double>& f, double f1,
                                       double f2) {
    std::vector<ArrayPtr> args;
    args.push_back(col(Pxx));
    args.push_back(col(f));
    args.push_back(scalar(f1));
    args.push_back(scalar(f2));
    return args;
}

Results channelPower(const std::vector<double>& Pxx, const std::vector<double>& f, double f1, double f2) {
    const auto r = call("computeChannelPower", channelPowerArgs(Pxx, f, f1, f2), 5);
    for (int i : {0, 3, 4}) EXPECT_EQ(host::arrayDims(r[i].get()), (std::vector<int32_t>{1, 1}));
    for (int i : {1, 2}) {
        const auto dims = host::arrayDims(r[i].get());
        EXPECT_TRUE(dims == (std::vector<int32_t>{1, 1}) || dims == (std::vector<int32_t>{0, 0}));
    }
    return Results{host::doubleValues(r[0].get())[0], host::doubleValues(r[1].get()),
                   host::doubleValues(r[2].get()), host::doubleValues(r[3].get())[0],
                   host::doubleValues(r[4].get())[0]};
}

void expectResults(const Results& expected, const Results& actual, const std::string& label) {
    EXPECT_TRUE(bitsEqual({expected.chanPower, expected.lowExcess, expected.highExcess},
                          {actual.chanPower, actual.lowExcess, actual.highExcess}))
        << label;
    EXPECT_TRUE(bitsEqual(expected.idx1, actual.idx1)) << label;
    EXPECT_TRUE(bitsEqual(expected.idx2, actual.idx2)) << label;
}

const std::vector<double> kFourBins = {0, 1, 2, 3};
const std::vector<double> kOnes = {1, 1, 1, 1};

TEST_F(ChannelPowerTest, FourBinSpectrumBitForBit) {
    struct Case {
        double f1, f2;
        Results expected;
        const char* label;
    };
    const Case cases[] = {
        {0.25, 2.25, {2, {1}, {3}, 0.75, 0.25}, "inside"},
        {-0.5, 3.5, {4, {1}, {4}, 0, 0}, "outer edges"},
        // A shared edge: idx1 = 2 > idx2 = 1, the range is empty.
        {0.5, 0.5, {0, {2}, {1}, 0, 0}, "shared edge"},
        // Both limits inside bin 2: zero up to rounding, as the formula gives it.
        {1.2, 1.2, {(1.0 * 1.0 - (1.2 - 0.5)) - (1.5 - 1.2), {2}, {2}, 1.2 - 0.5, 1.5 - 1.2}, "inside one bin"},
        {1.5, 2.5, {1, {3}, {3}, 0, 0}, "one whole bin"},
        {-0.25, 0.1, {(1.0 * 1.0 - 0.25) - 0.4, {1}, {1}, 0.25, 0.5 - 0.1}, "first bin"},
    };
    for (const Case& c : cases) expectResults(c.expected, channelPower(kOnes, kFourBins, c.f1, c.f2), c.label);
}

TEST_F(ChannelPowerTest, BandsThatCannotBeMeasuredGiveNaNAndEmptyIndices) {
    struct Case {
        std::vector<double> f;
        double f1, f2;
        const char* label;
    };
    const Case cases[] = {
        {kFourBins, 2, 1, "f1 > f2"},
        {kFourBins, -0.5000001, 1, "f1 below the first edge"},
        {kFourBins, 1, 3.5000001, "f2 above the last edge"},
        {{}, 0, 1, "empty f"},
        {{1}, 1, 1, "one bin"},
        {kFourBins, kNaN, 1, "NaN f1"},
        {kFourBins, 1, kNaN, "NaN f2"},
        {{3, 2, 1, 0}, 1, 2, "descending f"},
        {{0, 1, kNaN, 3}, 0, 1, "NaN in f"},
        {{0, kInf, 2, 3}, 0, 1, "infinity in f"},
    };
    const Results nanResults{kNaN, {}, {}, kNaN, kNaN};
    for (const Case& c : cases) expectResults(nanResults, channelPower(kOnes, c.f, c.f1, c.f2), c.label);
}

TEST_F(ChannelPowerTest, DensityValuesPassThroughArithmetic) {
    // A NaN density inside the band makes the power NaN; outside it is unread,
    // as are the values of a Pxx longer than f.
    expectResults({kNaN, {1}, {3}, 0.75, 0.25}, channelPower({1, kNaN, 1, 1}, kFourBins, 0.25, 2.25), "NaN inside");
    expectResults({2, {1}, {3}, 0.75, 0.25}, channelPower({1, 1, 1, kNaN, kNaN}, kFourBins, 0.25, 2.25),
                  "longer Pxx");
    expectResults({4, {1}, {4}, 0, 0}, channelPower({1, 1, 1, 1, 9}, kFourBins, -0.5, 3.5), "longer Pxx, all bins");
}

// Random spectra and bands against the plain model: the edge searches (by
// halving on ascending f, over blocks otherwise) and the band sum formed in
// the pass of the bin width on a guessed range (hit or missed) give the
// model's bits.
TEST_F(ChannelPowerTest, MatchesThePlainStepsOnRandomSpectra) {
    enum Grid { nearlyUniform, unevenlySpaced, oneStepBack, repeated };
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (Grid grid : {nearlyUniform, unevenlySpaced, oneStepBack, repeated})
    for (int n : {2, 3, 15, 16, 17, 31, 32, 33, 100, 1000, 4099}) {
        std::vector<double> f(n), Pxx(n);
        const double start = unit(random) * 1e3, step = 0.1 + unit(random);
        for (int i = 0; i < n; ++i) {
            f[i] = start + i * step + (unit(random) - 0.5) * 1e-9;  // not exactly uniform
            if (grid == unevenlySpaced) f[i] = start + step * i * (1 + 0.3 * unit(random));
            Pxx[i] = std::exp(unit(random) * 10 - 5);
        }
        if (grid == oneStepBack && n > 2) std::swap(f[n / 2], f[n / 2 + 1]);
        if (grid == repeated && n > 2) f[n / 3] = f[n / 3 + 1];
        for (int trial = 0; trial < 20; ++trial) {
            double a = f[0] - step + unit(random) * (f[n - 1] - f[0] + 2 * step);
            double b = f[0] - step + unit(random) * (f[n - 1] - f[0] + 2 * step);
            if (trial % 3 == 0) b = a;  // zero width
            if (a > b) std::swap(a, b);
            const ModelBand m = modelBand(Pxx, f, a, b);
            Results expected{m.chanPower, {}, {}, m.lowExcess, m.highExcess};
            if (m.measurable) expected.idx1 = {double(m.idx1)}, expected.idx2 = {double(m.idx2)};
            expectResults(expected, channelPower(Pxx, f, a, b), "n " + std::to_string(n));
        }
    }
}

// A Pxx shorter than the band needs stops the call with the index error,
// idx1 checked before idx2; nothing is returned.
TEST_F(ChannelPowerTest, PxxShorterThanTheBandStopsTheCall) {
    struct Case {
        std::vector<double> Pxx;
        double f1, f2;
        int32_t index, length;
    };
    const Case cases[] = {
        {{}, -0.5, 3.5, 1, 0},
        {{1, 1}, 2.2, 2.8, 3, 2},   // idx1 = 3
        {{1, 1}, 0.2, 2.4, 3, 2},   // idx1 = 1 fits, idx2 = 3 does not
        {{1, 1, 1}, 0.2, 3.2, 4, 3},
    };
    for (const Case& c : cases) {
        const host::ErrorReport report = callError("computeChannelPower", channelPowerArgs(c.Pxx, kFourBins, c.f1, c.f2), 5);
        EXPECT_EQ(report.identifier, host::id::IndexOutOfRange);
        ASSERT_EQ(report.arguments.size(), 3u);
        EXPECT_EQ(std::get<int32_t>(report.arguments[0]), c.index);
        EXPECT_EQ(std::get<int32_t>(report.arguments[1]), 1);
        EXPECT_EQ(std::get<int32_t>(report.arguments[2]), c.length);
    }
    // A band that cannot be measured reads no density, so no error.
    expectResults({kNaN, {}, {}, kNaN, kNaN}, channelPower({}, kFourBins, 2, 1), "empty Pxx, no band");
}

TEST_F(ChannelPowerTest, FewerResultsAndTheCallersDataUnchanged) {
    const auto args = channelPowerArgs({1, 2, 3, 4}, kFourBins, 0.25, 2.25);
    const auto r = call("computeChannelPower", args, 0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(bitsEqual({(1.0 * 6 - 0.75) - 0.75}, host::doubleValues(r[0].get())));
    EXPECT_TRUE(bitsEqual({1, 2, 3, 4}, host::doubleValues(args[0].get())));
    EXPECT_TRUE(bitsEqual(kFourBins, host::doubleValues(args[1].get())));
}

}  // namespace
}  // namespace quillet::test
