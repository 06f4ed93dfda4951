// State levels by a 100-bin histogram between the extremes: the centre of the
// fullest bin of the lower and of the upper part.
#include <cmath>
#include <vector>

#include "host/host_messages.h"
#include "measure/signal/internal/getHistogram.h"
#include "measure/signal/internal/getLevelsByHistogram.h"
#include "measure/src/bilevel_metrics/bilevel_steps.h"
#include "runtime/message_ids.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

class StateLevelsTest : public LeakCheckedTest {};

std::vector<double> stateLevelsOf(const std::vector<double>& values) {
    Borrowed x(values);
    std::vector<double> levels{-7.0, -7.0};
    runKernel([&](const CallContext* ctx) { computeStateLevels(ctx, x.get(), levels.data()); });
    return levels;
}

// The centre of bin k of a histogram over [xMin, xMax], in its stated order.
double centre(int k, double xMin, double xMax) { return (k - 0.5) * ((xMax - xMin) / 100) + xMin; }

TEST_F(StateLevelsTest, LevelsBitForBit) {
    struct Case {
        std::vector<double> x, expected;
    };
    const Case cases[] = {
        {{0, 1}, {0.005, 0.995}},           // bins 1 and 100, iMid 50
        {{0, 0.25, 1}, {0.005, 0.995}},     // bins 1 and 25 tie: the lowest wins
        {{1, kNaN, 3}, {1.01, 2.99}},       // NaN left out
        {{2.5, 2.5, 2.5}, {2.5, 2.5}},      // constant: range 2^-52, width 0
        {{kNaN, kNaN}, {kNaN, kNaN}},
        {{4.25}, {4.25, 4.25}},
        // The second sample scales to 100.00000000000001, bin 101: not counted.
        {{0, 663.7378138600363}, {3.3186890693001816, 3.3186890693001816}},
        // The middle bin 50 belongs to both parts and is the fullest of each.
        {{0, 0.5, 0.5, 1}, {centre(50, 0, 1), centre(50, 0, 1)}},
        // Bins 75 and 100 tie in the upper part.
        {{0, 0.75, 1}, {0.005, centre(75, 0, 1)}},
        // iHigh - iLow = 99: iMid = 1 + floor(49.5) = 50; bins 30 and 61 win.
        {{0, 0.295, 0.295, 0.595, 0.595, 0.99}, {centre(30, 0, 0.99), centre(61, 0, 0.99)}},
        // An infinite sample makes the range and the width infinite.
        {{0, kInf}, {kInf, kInf}},
        {{-3, -3, -1, -1, -1}, {centre(1, -3, -1), centre(100, -3, -1)}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(bitsEqual(c.expected, stateLevelsOf(c.x))) << ::testing::PrintToString(c.x);
}

TEST_F(StateLevelsTest, HistogramBinsAndDroppedSamples) {
    struct Case {
        std::vector<double> x;
        double xMin, xMax;
        std::vector<std::pair<int, double>> occupied;  // 1-based bin, count
    };
    const Case cases[] = {
        // s = 0 goes to bin 1, and so does s = 1 (bins are (k - 1, k]).
        {{0, 0.01, 1}, 0, 1, {{1, 2}, {100, 1}}},
        {{0, 663.7378138600363}, 0, 663.7378138600363, {{1, 1}}},
        {{1, kNaN, 3}, 1, 3, {{1, 1}, {100, 1}}},
        // A zero range is replaced by 2^-52: every sample scales to 0.
        {{5, 5}, 5, 5, {{1, 2}}},
        // Values outside the extremes given (scaled below 0 or above 100).
        {{-1, 0.5, 2}, 0, 1, {{50, 1}}},
        {{kNaN}, kNaN, kNaN, {}},
        // Runs in one bin, over the four tallies and the samples after them.
        {{0, 0, 0, 0, 0, 1, 1, 0.5, kNaN, 0.5, 2}, 0, 1, {{1, 5}, {50, 2}, {100, 2}}},
        // Either side of a bin's edge, -0, and just above the top, in both lanes.
        {{0.0100000000000001, 0.02, 0.505, -0.0, 1.0000000000000002, 0.5, 1}, 0, 1,
         {{1, 1}, {2, 2}, {50, 1}, {51, 1}, {100, 1}}},
    };
    for (const Case& c : cases) {
        Borrowed x(c.x);
        std::vector<double> counts(HistogramBins, -1.0);
        runKernel([&](const CallContext* ctx) { getHistogram(ctx, x.get(), c.xMin, c.xMax, counts.data()); });
        std::vector<double> expected(HistogramBins, 0.0);
        for (const auto& [bin, count] : c.occupied) expected[bin - 1] = count;
        EXPECT_TRUE(bitsEqual(expected, counts)) << ::testing::PrintToString(c.x);
    }
}

TEST_F(StateLevelsTest, NoOccupiedBinGivesNaNLevels) {
    const std::vector<double> counts(HistogramBins, 0.0);
    double levels[2] = {1, 2};
    getLevelsByHistogram(counts.data(), 0, 1, levels);
    EXPECT_TRUE(bitsEqual({kNaN, kNaN}, {levels[0], levels[1]}));
}

TEST_F(StateLevelsTest, EmptyInputRaisesAndWritesNothing) {
    Borrowed x({});
    double levels[2] = {3, 4};
    const host::ErrorReport report =
        kernelError([&](const CallContext* ctx) { computeStateLevels(ctx, x.get(), levels); });
    EXPECT_EQ(report.identifier, msg::MinOrMaxVarDimZero);
    EXPECT_TRUE(report.arguments.empty());
    EXPECT_TRUE(bitsEqual({3, 4}, {levels[0], levels[1]}));
}

TEST_F(StateLevelsTest, LargestLoopBoundRaisesBeforeTheFirstIteration) {
    int32_t huge = INT32_MAX;
    DynArray<double> fake{nullptr, &huge, 0, 1, false};
    double counts[HistogramBins];
    expectForLoopOverflow([&](const CallContext* ctx) { getHistogram(ctx, &fake, 0, 1, counts); });
}

}  // namespace
}  // namespace quillet::test
