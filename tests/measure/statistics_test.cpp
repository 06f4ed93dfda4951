// Statistics end to end through the gateway: extremes with their abscissas,
// span, mean, median and RMS of the line's vertical data.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "runtime/message_ids.h"
#include "host/host_messages.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

class StatisticsTest : public LeakCheckedTest {};

// yMax, yMin, xAtMax, xAtMin, peakToPeak, meanValue, medianValue, rmsValue.
std::vector<double> statistics(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<ArrayPtr> args;
    args.push_back(col(x));
    args.push_back(col(y));
    std::vector<double> values;
    for (const ArrayPtr& result : call("Statistics", args, 8)) {
        EXPECT_EQ(host::elementCount(result.get()), 1);
        values.push_back(host::doubleValues(result.get())[0]);
    }
    return values;
}

TEST_F(StatisticsTest, EightResultsBitForBit) {
    struct Case {
        std::vector<double> x, y, expected;
    };
    const Case cases[] = {
        // Tied maxima: the first one's abscissa; NaN makes the averages NaN.
        {{10, 20, 30, 40, 50}, {2, kNaN, 7, -1, 7}, {7, -1, 30, 40, 8, kNaN, kNaN, kNaN}},
        {{0, 1}, {3, 4}, {4, 3, 1, 0, 1, 3.5, 3.5, std::sqrt(12.5)}},
        // All NaN: both extremes at position 1.
        {{5, 6, 7}, {kNaN, kNaN, kNaN}, {kNaN, kNaN, 5, 5, kNaN, kNaN, kNaN, kNaN}},
        {{9}, {-2}, {-2, -2, 9, 9, 0, -2, -2, 2}},
        // Left-to-right sums: 0.1 + 0.2 + 0.3 is 0.6000000000000001, and the
        // squares 0.010000000000000002 + 0.04000000000000001 + 0.09.
        {{1, 2, 3},
         {0.1, 0.2, 0.3},
         {0.3, 0.1, 3, 1, 0.3 - 0.1, 0.6000000000000001 / 3, 0.2,
          std::sqrt(((0.1 * 0.1 + 0.2 * 0.2) + 0.3 * 0.3) / 3)}},
        // The line's abscissas may be longer than its values.
        {{1, 2, 3, 4, 5, 6, 7}, {1e16, 1, -1e16}, {1e16, -1e16, 1, 3, 2e16, 0, 1, std::sqrt(2e32 / 3)}},
        {{1, 2, 3, 4}, {kInf, 0, 0, -kInf}, {kInf, -kInf, 1, 4, kInf, kNaN, 0, kInf}},
        {{1, 2}, {-0.0, 0.0}, {-0.0, -0.0, 1, 1, 0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(bitsEqual(c.expected, statistics(c.x, c.y))) << ::testing::PrintToString(c.y);
}

// A long random line against figures formed one by one: the shared pass of
// the mean and RMS sums keeps each sum's own order.
TEST_F(StatisticsTest, MatchesFiguresFormedSeparately) {
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal(1.0, 3.0);
    for (int32_t n : {5, 6, 1000, 100001}) {
        std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            x[i] = i * 0.5;
            y[i] = normal(random);
        }
        const auto hi = std::max_element(y.begin(), y.end());
        const auto lo = std::min_element(y.begin(), y.end());
        double total = y[0], squares = y[0] * y[0];
        for (int32_t i = 1; i < n; ++i) total += y[i];
        for (int32_t i = 1; i < n; ++i) squares += y[i] * y[i];
        std::vector<double> sorted = y;
        std::sort(sorted.begin(), sorted.end());
        const double t = sorted[n / 2];
        const double median = n % 2 ? t : t + (sorted[n / 2 - 1] - t) * 0.5;
        const std::vector<double> expected = {*hi, *lo, x[hi - y.begin()], x[lo - y.begin()], *hi - *lo,
                                              total / n, median, std::sqrt(squares / n)};
        EXPECT_TRUE(bitsEqual(expected, statistics(x, y))) << "n " << n;
    }
}

TEST_F(StatisticsTest, FewerResultsWhenFewerAreAsked) {
    std::vector<ArrayPtr> args;
    args.push_back(col({10, 20, 30}));
    args.push_back(col({1, 3, 2}));
    const auto results = call("Statistics", args, 3);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(bitsEqual({3, 1, 20}, {host::doubleValues(results[0].get())[0],
                                       host::doubleValues(results[1].get())[0],
                                       host::doubleValues(results[2].get())[0]}));
}

TEST_F(StatisticsTest, EmptyValuesRaiseBeforeAnyOtherCheck) {
    for (const std::vector<double>& x : {std::vector<double>{}, std::vector<double>{1, 2}}) {
        std::vector<ArrayPtr> args;
        args.push_back(col(x));
        args.push_back(col({}));
        const host::ErrorReport report = callError("Statistics", args, 8);
        EXPECT_EQ(report.identifier, msg::MinOrMaxVarDimZero);
        EXPECT_TRUE(report.arguments.empty());
    }
}

// Abscissas too short for a found position stop the call with the index
// error, the maximum's position checked first; nothing is returned.
TEST_F(StatisticsTest, AbscissasShorterThanAFoundPositionStopTheCall) {
    struct Case {
        std::vector<double> x, y;
        int32_t index, length;
    };
    const Case cases[] = {
        {{}, {4}, 1, 0},
        {{10}, {1, 5}, 2, 1},          // the maximum at 2
        {{10}, {5, 1}, 2, 1},          // the maximum fits, the minimum at 2 does not
        {{10, 20}, {3, 9, 1}, 3, 2},
        {{10, 20}, {9, 3, 1}, 3, 2},
        {{10}, {kNaN, 3, 1}, 2, 1},   // NaN skipped: the maximum at 2
    };
    for (const Case& c : cases) {
        std::vector<ArrayPtr> args;
        args.push_back(col(c.x));
        args.push_back(col(c.y));
        const host::ErrorReport report = callError("Statistics", args, 8);
        EXPECT_EQ(report.identifier, host::id::IndexOutOfRange) << ::testing::PrintToString(c.y);
        ASSERT_EQ(report.arguments.size(), 3u);
        EXPECT_EQ(std::get<int32_t>(report.arguments[0]), c.index) << ::testing::PrintToString(c.y);
        EXPECT_EQ(std::get<int32_t>(report.arguments[1]), 1);
        EXPECT_EQ(std::get<int32_t>(report.arguments[2]), c.length);
    }
}

TEST_F(StatisticsTest, TheCallersDataIsNotChanged) {
    std::vector<ArrayPtr> args;
    args.push_back(col({1, 2, 3, 4, 5, 6, 7}));
    args.push_back(col({9, 1, 8, 2, 7, 3, 6}));
    call("Statistics", args, 8);
    EXPECT_TRUE(bitsEqual({1, 2, 3, 4, 5, 6, 7}, host::doubleValues(args[0].get())));
    EXPECT_TRUE(bitsEqual({9, 1, 8, 2, 7, 3, 6}, host::doubleValues(args[1].get())));
}

}  // namespace
}  // namespace quillet::test
