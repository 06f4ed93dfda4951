// Sums run strictly left to right from the first element; extremes skip NaN,
// keep the first of equal values and refuse an empty vector.
#include <cmath>
#include <vector>

#include "runtime/message_ids.h"
#include "runtime/runtime_checks.h"
#include "kernels/reductions.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

// Checks sum, mean, diff and the minimum and maximum functions against tables that include inputs
// where another order of evaluation or scan would show. Inputs are wrapped in Borrowed; kernels
// that take a CallContext run inside runKernel, or kernelError where a raise is expected, while
// sum and mean are called directly. Value comparisons go through bitsEqual, which has to separate
// -0 from +0 and still let an expected NaN match. Positions are 1-based.
constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

class ReductionsTest : public LeakCheckedTest {};

TEST(Sum, AccumulatesLeftToRightFromTheFirstElement) {
    struct Case {
        std::vector<double> x;
        double expected;
    };
    // Doubles just above 1e16 are 2 apart, so 1e16 + 1 is a tie and rounds back to 1e16. Four ones
    // added in turn therefore all vanish, and the final -1e16 leaves 0.
    const Case cases[] = {
        {{}, 0.0},
        {{-0.0}, -0.0},                          // starts at x(1), not at +0
        {{-0.0, -0.0}, -0.0},
        {{1e16, 1.0, -1e16}, 0.0},               // the 1 is lost on the way
        {{0.1, 0.2, 0.3}, 0.6000000000000001},   // (0.1 + 0.2) + 0.3; pairwise gives 0.6
        {{1e16, 1.0, 1.0, 1.0, 1.0, -1e16}, 0.0},  // pairwise gives 2
        {{1.0, kInf}, kInf},
        {{kInf, -kInf, 1.0}, kNaN},
        {{1.0, kNaN, 2.0}, kNaN},
    };
    for (const Case& c : cases) {
        Borrowed x(c.x);
        EXPECT_TRUE(bitsEqual({c.expected}, {sum(x.get())})) << ::testing::PrintToString(c.x);
    }
}

TEST(Mean, IsTheSumOverTheCount) {
    struct Case {
        std::vector<double> x;
        double expected;
    };
    // The empty vector gives 0 / 0, which is NaN, and raises no error. For {-0.0} the sum keeps
    // its sign and -0 / 1 is still -0.
    const Case cases[] = {
        {{}, kNaN},
        {{1.0, 2.0}, 1.5},
        {{0.1, 0.2, 0.3}, 0.6000000000000001 / 3.0},
        {{-0.0}, -0.0},
        {{kInf, 1.0}, kInf},
    };
    for (const Case& c : cases) {
        Borrowed x(c.x);
        EXPECT_TRUE(bitsEqual({c.expected}, {mean(x.get())})) << ::testing::PrintToString(c.x);
    }
}

TEST_F(ReductionsTest, DiffHasOneElementFewerAndNoneForShortInputs) {
    struct Case {
        std::vector<double> x, expected;
    };
    // Element i of the result is x(i + 1) - x(i). In the last case Inf - Inf is NaN, 1 - Inf is
    // -Inf and NaN - 1 is NaN.
    const Case cases[] = {
        {{}, {}},
        {{5.0}, {}},
        {{1.0, 4.0, 9.0}, {3.0, 5.0}},
        {{kInf, kInf, 1.0, kNaN}, {kNaN, -kInf, kNaN}},
    };
    for (const Case& c : cases) {
        Borrowed x(c.x);
        runKernel([&](const CallContext* ctx) {
            qrt_heapStackEnter();
            DynArray<double>* y = nullptr;
            dynArrayInit(ctx, &y, 1, true);
            resizeColumn(ctx, y, 7, QUILLET_SITE("y"));  // a stale length is replaced
            diff(ctx, x.get(), y);
            // The length is read from y itself: for {5.0} diff has to bring the 7 down to 0, or
            // the leftover elements would make the comparison fail.
            EXPECT_TRUE(bitsEqual(c.expected, std::vector<double>(y->data.get(), y->data.get() + y->size[0])))
                << ::testing::PrintToString(c.x);
            dynArrayFree(&y);
            qrt_heapStackLeave();
        });
    }
}

TEST_F(ReductionsTest, ExtremesSkipNaNAndKeepTheFirstOfEqualValues) {
    struct Case {
        std::vector<double> x;
        double maxValue;
        int32_t maxAt;
        double minValue;
        int32_t minAt;
    };
    // In {NaN, 2, 5, 5} the maximum is at 3, not 4, and the minimum at 2, since the NaN is passed
    // over. With nothing but NaN the answer is NaN at position 1.
    const Case cases[] = {
        {{kNaN, 2.0, 5.0, 5.0}, 5.0, 3, 2.0, 2},
        {{kNaN, kNaN}, kNaN, 1, kNaN, 1},
        {{kNaN}, kNaN, 1, kNaN, 1},
        {{3.0}, 3.0, 1, 3.0, 1},
        {{1.0, kNaN, 0.0, kNaN}, 1.0, 1, 0.0, 3},
        {{4.0, 4.0, 4.0}, 4.0, 1, 4.0, 1},
        {{-0.0, 0.0}, -0.0, 1, -0.0, 1},  // equal values: the first stays
        {{0.0, -0.0}, 0.0, 1, 0.0, 1},
        {{2.0, kInf, kInf, -kInf, -kInf}, kInf, 2, -kInf, 4},
        {{kNaN, -kInf, kNaN, -kInf}, -kInf, 2, -kInf, 2},
        {{7.0, 9.0, 1.0, 9.0, 1.0}, 9.0, 2, 1.0, 3},
        // Zeros of both signs in different lanes of the one-pass scan.
        {{-1.0, 0.0, -0.0, -2.0}, 0.0, 2, -2.0, 4},
        {{-1.0, kNaN, -0.0, 0.0, -0.0}, -0.0, 3, -1.0, 1},
        {{1.0, 2.0, 0.0, -0.0, 3.0, 0.0}, 3.0, 5, 0.0, 3},
        {{1.0, -0.0, 0.0, 2.0}, 2.0, 4, -0.0, 2},
    };
    for (const Case& c : cases) {
        Borrowed x(c.x);
        runKernel([&](const CallContext* ctx) {
            const Extreme hi = maxWithPosition(ctx, x.get());
            const Extreme lo = minWithPosition(ctx, x.get());
            const ExtremeValues both = extremeValues(ctx, x.get());
            const std::string label = ::testing::PrintToString(c.x);
            // The three ways to the same extreme must agree to the bit, including the sign of a
            // zero.
            EXPECT_TRUE(bitsEqual({c.maxValue, c.maxValue, c.maxValue}, {hi.value, maxValue(ctx, x.get()), both.max}))
                << label;
            EXPECT_TRUE(bitsEqual({c.minValue, c.minValue, c.minValue}, {lo.value, minValue(ctx, x.get()), both.min}))
                << label;
            EXPECT_EQ(hi.position, c.maxAt) << label;
            EXPECT_EQ(lo.position, c.minAt) << label;
        });
    }
}

// Long vectors, read a stretch at a time: the extreme found in a later
// stretch, and of equal ones (0 and -0 among them) the first.
TEST_F(ReductionsTest, ExtremesOfLongVectorsAreThoseOfOneScan) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, double>> set;  // 0-based position, value; -1 elsewhere
        double maxValue;
        int32_t maxAt;
        double minValue;
        int32_t minAt;
    };
    // The set entries count from 0 and the expected positions from 1, so the zero placed at 1500
    // is found at 1501. The remaining elements are -1, which is the minimum unless something lower
    // is placed; in the third case a NaN covers the first element, so that minimum moves to 2. In
    // the last case -3 sits at 1023 and 1024, and the first of them wins, as position 1024.
    const Case cases[] = {
        {"zeros in two stretches", {{1500, -0.0}, {2500, 0.0}}, -0.0, 1501, -1.0, 1},
        {"zeros in one stretch", {{2049, 0.0}, {2050, -0.0}, {2900, -2.0}}, 0.0, 2050, -2.0, 2901},
        {"equal maxima in two stretches", {{0, kNaN}, {700, 3.0}, {1024, kNaN}, {1800, 3.0}}, 3.0, 701, -1.0, 2},
        {"the last element", {{2999, 5.0}, {1023, -3.0}, {1024, -3.0}}, 5.0, 3000, -3.0, 1024},
    };
    for (const Case& c : cases) {
        std::vector<double> values(3000, -1.0);
        for (const auto& [at, value] : c.set) values[static_cast<size_t>(at)] = value;
        Borrowed x(values);
        runKernel([&](const CallContext* ctx) {
            const Extreme hi = maxWithPosition(ctx, x.get());
            const Extreme lo = minWithPosition(ctx, x.get());
            const ExtremeValues both = extremeValues(ctx, x.get());
            EXPECT_TRUE(bitsEqual({c.maxValue, c.maxValue, c.minValue, c.minValue},
                                  {hi.value, both.max, lo.value, both.min}))
                << c.name;
            EXPECT_EQ(hi.position, c.maxAt) << c.name;
            EXPECT_EQ(lo.position, c.minAt) << c.name;
        });
    }
}

TEST_F(ReductionsTest, ExtremesOfAnEmptyVectorRaise) {
    Borrowed empty(std::vector<double>{});
    const std::function<void(const CallContext*)> bodies[] = {
        [&](const CallContext* ctx) { maxWithPosition(ctx, empty.get()); },
        [&](const CallContext* ctx) { minWithPosition(ctx, empty.get()); },
        [&](const CallContext* ctx) { maxValue(ctx, empty.get()); },
        [&](const CallContext* ctx) { minValue(ctx, empty.get()); },
        [&](const CallContext* ctx) { extremeValues(ctx, empty.get()); },
    };
    for (const auto& body : bodies) {
        const host::ErrorReport report = kernelError(body);
        EXPECT_EQ(report.identifier, msg::MinOrMaxVarDimZero);
        EXPECT_TRUE(report.arguments.empty());
    }
}

// A length of 2147483647 stops the call before the first element is read
// (the fake array below has no elements at all).
TEST_F(ReductionsTest, LargestLoopBoundRaisesBeforeTheFirstIteration) {
    // A 32-bit counter running up to and including INT32_MAX could not be incremented past it to
    // end the loop.
    int32_t huge = INT32_MAX;
    // fake has null data and holds the address of huge as its size, so huge must outlive it, and
    // reading an element would go through a null pointer. A bound check placed after the first
    // read would crash here and not raise.
    const DynArray<double> fake{nullptr, &huge, 0, 1, false};
    Borrowed out({0.0});
    const std::function<void(const CallContext*)> bodies[] = {
        [&](const CallContext* ctx) { diff(ctx, &fake, out.get()); },
        [&](const CallContext* ctx) { maxWithPosition(ctx, &fake); },
        [&](const CallContext* ctx) { minValue(ctx, &fake); },
    };
    for (const auto& body : bodies) expectForLoopOverflow(body);
}

}  // namespace
}  // namespace quillet::test
