// The median: comparison rules up to four elements, selection beyond, NaN
// for empty or NaN-holding input, the input never changed, the selection in
// the caller's array agreeing with it to the bit, and meanOfTwo's argument
// order kept to the last bit.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "runtime/message_ids.h"
#include "host/host_messages.h"
#include "kernels/median.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

double medianOf(const std::vector<double>& x) {
    Borrowed in(x);
    double result = 0.0;
    runKernel([&](const CallContext* ctx) { result = vmedian(ctx, in.get()); });
    EXPECT_TRUE(bitsEqual(x, in.values)) << "the input changed";
    if (std::none_of(x.begin(), x.end(), [](double v) { return std::isnan(v); })) {
        std::vector<double> own = x;
        double inPlace = 0.0;
        runKernel([&](const CallContext* ctx) {
            inPlace = medianInPlace(ctx, own.data(), static_cast<int32_t>(own.size()));
        });
        EXPECT_TRUE(bitsEqual({result}, {inPlace})) << "medianInPlace differs";
    }
    return result;
}

// The median by sorting a copy, for n > 4: the upper middle value first.
double sortedMedian(std::vector<double> x) {
    if (std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); })) return kNaN;
    std::sort(x.begin(), x.end());
    const size_t h = x.size() / 2;
    const double t = x[h];
    if (x.size() % 2 == 1) return t;
    const double b = x[h - 1];
    return b < t ? meanOfTwo(t, b) : t;
}

class MedianTest : public LeakCheckedTest {};

TEST(MeanOfTwo, KeepsItsArgumentOrderAndItsInfiniteRule) {
    struct Case {
        double a, b, expected;
    };
    const Case cases[] = {
        {0.1, 0.7, 0.4},                  // 0.1 + (0.7 - 0.1) * 0.5
        {0.7, 0.1, 0.39999999999999997},  // 0.7 + (0.1 - 0.7) * 0.5
        {3.0, 4.0, 3.5},
        {kInf, kInf, kInf},
        {-kInf, kInf, kNaN},
        {kInf, 1.0, kInf},
        {-5.0, -kInf, -kInf},
        {kNaN, 1.0, kNaN},
        {DBL_MAX, DBL_MAX, DBL_MAX},
        // The difference of finite values of opposite signs can overflow;
        // their sum cannot, and gives the midpoint.
        {-DBL_MAX, DBL_MAX, 0.0},
        {DBL_MAX, -DBL_MAX / 2, DBL_MAX / 4},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(bitsEqual({c.expected}, {meanOfTwo(c.a, c.b)})) << c.a << ", " << c.b;
}

TEST_F(MedianTest, CasesBitForBit) {
    struct Case {
        std::vector<double> x;
        double expected;
    };
    const Case cases[] = {
        {{}, kNaN},
        {{7.0}, 7.0},
        {{kNaN}, kNaN},
        {{-0.0}, -0.0},
        {{3.0, 1.0, 2.0}, 2.0},
        {{4.0, 1.0, 3.0, 2.0}, 2.5},
        {{1.0, 2.0, kNaN}, kNaN},
        {{kNaN, 1.0, 2.0, 3.0}, kNaN},
        {{kInf, kInf}, kInf},
        {{-kInf, kInf}, kNaN},
        {{-kInf, -kInf, 1.0}, -kInf},
        {{5.0, 1.0, 4.0, 2.0, 3.0, 3.0}, 3.0},  // both middle values 3
        {{5.0, 4.0, 3.0, 2.0, 1.0}, 3.0},
        {{1.0, 2.0, 3.0, 4.0, 5.0, kNaN}, kNaN},
        {{kInf, kInf, kInf, 1.0, 2.0, 3.0}, kInf},     // middle pair 3, Inf
        {{-kInf, -kInf, -kInf, kInf, kInf, kInf}, kNaN},
        // n = 2 in input order; n = 4 by its stated pairs; n > 4 upper first.
        {{0.1, 0.7}, 0.4},
        {{0.7, 0.1}, 0.39999999999999997},
        {{0.7, 0.1, 5.0, 0.0}, 0.4},                  // x4 <= s: (s, m)
        {{0.0, 0.7, 5.0, 0.1}, 0.39999999999999997},  // s < x4 < l: (m, x4)
        {{0.0, 0.1, 5.0, 0.7}, 0.4},                  // s < x4 < l: (m, x4)
        {{0.0, 0.7, 0.1, 5.0}, 0.4},                  // x4 >= l: (m, l)
        {{0.0, 0.1, 0.7, 5.0, 6.0, -1.0}, 0.39999999999999997},
        {{0.7, 0.1, 9.0, 8.0, 7.0, -1.0, -2.0, -3.0}, 0.39999999999999997},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(bitsEqual({c.expected}, {medianOf(c.x)})) << ::testing::PrintToString(c.x);
}

// Every order of small inputs with ties: integer halves make the mean exact,
// so only the comparisons decide.
TEST_F(MedianTest, SmallInputsInEveryOrder) {
    const std::vector<std::vector<double>> sets = {
        {1, 2, 3}, {1, 1, 2}, {1, 2, 2}, {5, 5, 5},
        {1, 2, 3, 4}, {1, 1, 2, 3}, {1, 2, 2, 3}, {1, 2, 3, 3}, {1, 1, 2, 2}, {1, 1, 1, 2}, {1, 2, 2, 2}, {4, 4, 4, 4},
        {1, 2, 3, 4, 5}, {1, 1, 2, 2, 3, 3}, {2, 2, 2, 1, 1, 1},
    };
    for (std::vector<double> x : sets) {
        std::sort(x.begin(), x.end());
        const size_t h = x.size() / 2;
        const double expected = x.size() % 2 ? x[h] : (x[h - 1] + x[h]) / 2;
        do {
            EXPECT_EQ(medianOf(x), expected) << ::testing::PrintToString(x);
        } while (std::next_permutation(x.begin(), x.end()));
    }
}

// Random vectors against a median by sorting, with ties, infinities and
// sometimes a NaN, at lengths around five and up to half a million.
TEST_F(MedianTest, MatchesASortBasedMedian) {
    std::mt19937_64 random(20240611);
    std::vector<int32_t> lengths;
    for (int32_t n = 5; n <= 40; ++n) lengths.push_back(n);
    for (int32_t n : {63, 64, 65, 127, 128, 129, 255, 256, 257, 1000, 1001, 4096, 10001, 65536}) lengths.push_back(n);
    for (int32_t n : lengths) {
        for (int trial = 0; trial < 12; ++trial) {
            const int distinct = trial % 3 == 0 ? 2 : trial % 3 == 1 ? 7 : 1 << 30;
            std::vector<double> x(static_cast<size_t>(n));
            for (double& v : x) v = static_cast<double>(random() % distinct) * 0.25 - 3.0;
            if (trial == 4) x[random() % n] = kInf;
            if (trial == 5) x[random() % n] = -kInf;
            if (trial == 7) x[random() % n] = kNaN;
            if (trial == 8) x[static_cast<size_t>(n - 1)] = kNaN;
            ASSERT_TRUE(bitsEqual({sortedMedian(x)}, {medianOf(x)})) << "n " << n << " trial " << trial;
        }
    }
    std::vector<double> large((1 << 19) + 1);
    std::normal_distribution<double> normal;
    for (double& v : large) v = normal(random);
    EXPECT_TRUE(bitsEqual({sortedMedian(large)}, {medianOf(large)}));
    large.pop_back();
    EXPECT_TRUE(bitsEqual({sortedMedian(large)}, {medianOf(large)}));
}

// Orders that make a pivot from the first, middle and last element a poor
// one, so that the selection falls back to the median of medians.
TEST_F(MedianTest, HardOrdersForThePivot) {
    for (int32_t n : {30000, 30001}) {
        std::vector<std::vector<double>> orders(6, std::vector<double>(static_cast<size_t>(n)));
        for (int32_t i = 0; i < n; ++i) {
            orders[0][i] = i;                       // ascending
            orders[1][i] = n - i;                   // descending
            orders[2][i] = std::min(i, n - i);      // organ pipe
            orders[3][i] = i % 100;                 // sawtooth
            orders[4][i] = 1.0;                     // all equal
            orders[5][i] = i % 2 ? i : n + i;       // interleaved halves
        }
        // Adversary for a pivot taken from the ends and the middle.
        std::vector<double> killer(static_cast<size_t>(n));
        const int32_t k = n / 2;
        for (int32_t i = 1; i <= k; ++i) {
            if (i % 2) {
                killer[i - 1] = i;
                killer[i] = k + i;
            }
            killer[k + i - 1] = 2 * i;
        }
        orders.push_back(killer);
        for (size_t o = 0; o < orders.size(); ++o)
            EXPECT_TRUE(bitsEqual({sortedMedian(orders[o])}, {medianOf(orders[o])})) << "n " << n << " order " << o;
    }
}

TEST_F(MedianTest, EveryAllocationOfTheScratchCopyFailsCleanly) {
    Borrowed x({5.0, 1.0, 4.0, 2.0, 3.0, 3.0});
    int64_t failures = 0;
    for (int64_t k = 1;; ++k) {
        host::failModuleAllocationAt(k);
        try {
            double result = 0.0;
            runKernel([&](const CallContext* ctx) { result = vmedian(ctx, x.get()); });
            EXPECT_FALSE(host::injectedFailureFired());
            EXPECT_EQ(result, 3.0);
            break;
        } catch (const host::CallError& error) {
            EXPECT_EQ(error.report().identifier, host::id::OutOfMemory);
            ++failures;
        }
        ASSERT_LT(k, 10);
    }
    host::failModuleAllocationAt(0);
    EXPECT_EQ(failures, 3);  // the record, its extents and the scratch elements
}

// A length of 2147483647 stops the call before any element is read.
TEST_F(MedianTest, LargestLoopBoundRaisesBeforeTheFirstIteration) {
    int32_t huge = INT32_MAX;
    const DynArray<double> fake{nullptr, &huge, 0, 1, false};
    expectForLoopOverflow([&](const CallContext* ctx) { vmedian(ctx, &fake); });
}

}  // namespace
}  // namespace quillet::test
