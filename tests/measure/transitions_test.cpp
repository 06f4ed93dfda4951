// getTransitions: pairs of consecutive state samples in opposite states, the
// three reference crossings of each, durations and slew rates.
#include <cmath>
#include <string>
#include <vector>

#include "host/host_messages.h"
#include "measure/signal/internal/getTransitions.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;

class TransitionsTest : public LeakCheckedTest {};

// The bounds and reference levels of state levels 0 and 1, tolerance 2 %,
// references 10, 50 and 90 %.
struct Bounds {
    double upperStateBound = 0.98, lowerStateBound = 0.02;
    double upperRef = 0.9, midRef = 0.5, lowerRef = 0.1;
};

struct Found {
    std::vector<double> durations, polarity, slewRates, mid, lower, upper, pre, post;
};

std::vector<double> valuesOf(const DynArray<double>* a) { return {a->data.get(), a->data.get() + a->size[0]}; }

Found transitionsOf(const std::vector<double>& xValues, const std::vector<double>& tValues, Bounds b = {}) {
    Borrowed x(xValues), t(tValues);
    Found f;
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        Transitions tr{};
        transitionsInit(ctx, &tr, true);
        getTransitions(ctx, x.get(), t.get(), b.upperStateBound, b.lowerStateBound, b.upperRef, b.midRef,
                       b.lowerRef, &tr);
        f = {valuesOf(tr.durations),      valuesOf(tr.polarity),        valuesOf(tr.slewRates),
             valuesOf(tr.midCrossTimes),  valuesOf(tr.lowerCrossTimes), valuesOf(tr.upperCrossTimes),
             valuesOf(tr.preStateIndex),  valuesOf(tr.postStateIndex)};
        transitionsFree(&tr);
        qrt_heapStackLeave();
    });
    return f;
}

host::ErrorReport transitionsError(const std::vector<double>& xValues, const std::vector<double>& tValues,
                                   Bounds b = {}) {
    Borrowed x(xValues), t(tValues);
    return kernelError([&](const CallContext* ctx) {
        Transitions tr{};
        transitionsInit(ctx, &tr, true);
        getTransitions(ctx, x.get(), t.get(), b.upperStateBound, b.lowerStateBound, b.upperRef, b.midRef,
                       b.lowerRef, &tr);
    });
}

std::vector<double> ramp(size_t n) {
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i);
    return t;
}

TEST_F(TransitionsTest, OnePulseBitForBit) {
    const Found f = transitionsOf({0, 0, 1, 1, 1, 0, 0}, ramp(7));
    EXPECT_TRUE(bitsEqual({1, -1}, f.polarity));
    EXPECT_TRUE(bitsEqual({2, 5}, f.pre));
    EXPECT_TRUE(bitsEqual({3, 6}, f.post));
    EXPECT_TRUE(bitsEqual({1.5, 4.5}, f.mid));
    EXPECT_TRUE(bitsEqual({1.1, 4.9}, f.lower));
    EXPECT_TRUE(bitsEqual({1.9, 4.1}, f.upper));
    EXPECT_TRUE(bitsEqual({0.7999999999999998, 0.8000000000000007}, f.durations));
    // (endRef - startRef) with startRef / endRef 0.09999999999999998 from
    // polaritySelect, not 0.1.
    EXPECT_TRUE(bitsEqual({1.0000000000000002, -0.9999999999999992}, f.slewRates));
    EXPECT_TRUE(bitsEqual({(0.9 - 0.09999999999999998) / 0.7999999999999998,
                           (0.09999999999999998 - 0.9) / 0.8000000000000007},
                          f.slewRates));
}

// A sample exactly on midRef has not crossed it yet, going up or down.
TEST_F(TransitionsTest, SampleOnTheMiddleLevelCountsAsNotCrossed) {
    const Found f = transitionsOf({0, 0, 0.5, 1, 1, 0.5, 0}, ramp(7));
    EXPECT_TRUE(bitsEqual({2, 5}, f.pre));
    EXPECT_TRUE(bitsEqual({4, 7}, f.post));
    EXPECT_TRUE(bitsEqual({2, 5}, f.mid));
    EXPECT_TRUE(bitsEqual({1.2000000000000002, 5.8}, f.lower));
    EXPECT_TRUE(bitsEqual({2.8, 4.2}, f.upper));
}

TEST_F(TransitionsTest, RecordsWithoutACompleteTransition) {
    const std::vector<std::vector<double>> records = {
        {},
        {0},
        {0.5, 0.5, 0.5},            // no state sample
        {1, 1, 1, 1},              // constant
        {0, 0.5, 0.7, 0.5, 0},      // excursion that never reaches the upper state
        {0.5, 1, 1, 1},            // cut off at the start
        {1, 1, 0.5},               // cut off at the end
        {kNaN, 0, kNaN, 0.5},      // NaN is never a state sample
        {0, 0.98, 0.02, 0},        // on the bounds: not in a state (strict)
    };
    for (const std::vector<double>& x : records) {
        const Found f = transitionsOf(x, ramp(x.size()));
        for (const std::vector<double>* v :
             {&f.durations, &f.polarity, &f.slewRates, &f.mid, &f.lower, &f.upper, &f.pre, &f.post})
            EXPECT_TRUE(v->empty()) << ::testing::PrintToString(x);
    }
}

// Only consecutive state samples pair: samples inside the band between them
// belong to the transition, and repeated samples of one state do not pair.
TEST_F(TransitionsTest, PairingAndOrder) {
    const Found f = transitionsOf({1, 1, 0.5, 0.5, 0, 0, 0.3, 0, 1, 0.6, 1, 0}, ramp(12));
    EXPECT_TRUE(bitsEqual({-1, 1, -1}, f.polarity));
    EXPECT_TRUE(bitsEqual({2, 8, 11}, f.pre));
    EXPECT_TRUE(bitsEqual({5, 9, 12}, f.post));
    // The falling one from 2 to 5 crosses the middle between samples 4 and 5
    // (x(4) = 0.5), at t(4) = 3.
    EXPECT_TRUE(bitsEqual({3, 7.5, 10.5}, f.mid));
}

// Runs of state samples of either length, passed two at a time, end where
// the next state sample is in the other state or a sample leaves the state.
TEST_F(TransitionsTest, RunsOfOneStateEndAtTheirLastSample) {
    struct Case {
        std::vector<double> x;
        std::vector<double> polarity, pre, post;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 1, 1, 1, 1, 0}, {1, -1}, {3, 8}, {4, 9}},
        {{0, 0, 0, 0, 0.5, 1, 1, 1, 0.5, 0.5, 0}, {1, -1}, {4, 8}, {6, 11}},
        {{0, 1, 1, 1, 0, 0, 0, 0, 0, 1}, {1, -1, 1}, {1, 4, 9}, {2, 5, 10}},
        {{1, 1, 0.5, 1, 1, 1, 0.5, 0, 0, 0}, {-1}, {6}, {8}},
    };
    for (const Case& c : cases) {
        const Found f = transitionsOf(c.x, ramp(c.x.size()));
        const std::string label = ::testing::PrintToString(c.x);
        EXPECT_TRUE(bitsEqual(c.polarity, f.polarity)) << label;
        EXPECT_TRUE(bitsEqual(c.pre, f.pre)) << label;
        EXPECT_TRUE(bitsEqual(c.post, f.post)) << label;
    }
}

// A NaN between the kept positions flows into the instants; it stops the call
// only when a search is left without a position.
TEST_F(TransitionsTest, NaNInsideATransition) {
    const Found f = transitionsOf({0, 0.3, 0.7, kNaN, 0.95, 1}, ramp(6));
    EXPECT_TRUE(bitsEqual({1.5}, f.mid));
    EXPECT_TRUE(bitsEqual({1}, f.pre));
    EXPECT_TRUE(bitsEqual({6}, f.post));
    EXPECT_TRUE(bitsEqual({kNaN}, f.upper));
    EXPECT_TRUE(bitsEqual({kNaN}, f.durations));
    EXPECT_TRUE(bitsEqual({kNaN}, f.slewRates));
}

TEST_F(TransitionsTest, ASearchWithoutAPositionFailsTheAssignmentSizeCheck) {
    Bounds overlapping;  // tolerance above 50 %: the two state bands overlap
    overlapping.upperStateBound = 0.4;
    overlapping.lowerStateBound = 0.6;
    Bounds wideTolerance;  // 15 %: the last lower-state sample lies above lowerRef
    wideTolerance.upperStateBound = 0.85;
    wideTolerance.lowerStateBound = 0.15;
    struct Case {
        std::string what;
        std::vector<double> x;
        Bounds bounds;
    };
    const Case cases[] = {
        {"NaN blocks the middle search", {0, 0, kNaN, 1, 1}, {}},
        {"NaN before the middle", {0, kNaN, 0.7, 1}, {}},
        // 0.5 lies in both bands: falling by the pairing, rising by polarity.
        {"overlapping bands", {0.5, 0.3}, overlapping},
        {"tolerance above the lower reference", {0.12, 0.12, 1, 1}, wideTolerance},
    };
    for (const Case& c : cases) {
        const host::ErrorReport report = transitionsError(c.x, ramp(c.x.size()), c.bounds);
        EXPECT_EQ(report.identifier, host::id::SubAssignMismatch) << c.what;
        EXPECT_EQ(report.arguments, (std::vector<host::MessageValue>{1, 0})) << c.what;
    }
}

// Every read through a computed position is checked: a t that ends before a
// position read gives the index error, a t that covers every read gives results.
TEST_F(TransitionsTest, ShortTimeVectors) {
    const std::vector<double> x{0, 0, 1, 1, 1, 0, 0};
    for (size_t n : {0u, 2u, 5u}) {
        const host::ErrorReport report = transitionsError(x, ramp(n));
        EXPECT_EQ(report.identifier, host::id::IndexOutOfRange) << "t of " << n;
    }
    // The last read is t(6), the end of the falling transition's segment.
    const Found f = transitionsOf(x, ramp(6));
    EXPECT_TRUE(bitsEqual({1.5, 4.5}, f.mid));
    EXPECT_TRUE(bitsEqual({0.7999999999999998, 0.8000000000000007}, f.durations));
}

// Reference levels out of order: the end search keeps position 0, before the
// first sample.
TEST_F(TransitionsTest, EndPositionBeforeTheFirstSampleFailsTheIndexCheck) {
    Bounds reversed;
    reversed.upperRef = -0.5;
    const host::ErrorReport report = transitionsError({0, 1}, {0, 1}, reversed);
    EXPECT_EQ(report.identifier, host::id::IndexOutOfRange);
    EXPECT_EQ(report.arguments[0], host::MessageValue(0));
}

TEST_F(TransitionsTest, ManyTransitionsMatchTheFormulas) {
    // A staircase edge every 10 samples; each edge runs 0, 0.25, 0.75, 1.
    std::vector<double> x, t;
    for (int k = 0; k < 400; ++k) {
        const bool up = k % 2 == 0;
        const double edge[4] = {0, 0.25, 0.75, 1};
        for (int i = 0; i < 4; ++i) x.push_back(up ? edge[i] : 1 - edge[i]);
        for (int i = 0; i < 6; ++i) x.push_back(up ? 1 : 0);
    }
    for (size_t i = 0; i < x.size(); ++i) t.push_back(0.5 * static_cast<double>(i));
    const Found f = transitionsOf(x, t);
    ASSERT_EQ(f.polarity.size(), 400u);
    for (size_t k = 0; k < 400; ++k) {
        const double t0 = 5.0 * static_cast<double>(k);
        const bool up = k % 2 == 0;
        EXPECT_EQ(f.polarity[k], up ? 1.0 : -1.0);
        EXPECT_EQ(f.pre[k], static_cast<double>(10 * k + 1));
        EXPECT_EQ(f.post[k], static_cast<double>(10 * k + 4));
        // linterp between the samples at 0.25 and 0.75 (rising) or 0.75 and 0.25.
        const double x1 = up ? 0.25 : 0.75, x2 = up ? 0.75 : 0.25;
        const double midInstant = (t0 + 0.5) + ((t0 + 1.0) - (t0 + 0.5)) * (0.5 - x1) / (x2 - x1);
        EXPECT_EQ(f.mid[k], midInstant) << k;
    }
}

}  // namespace
}  // namespace quillet::test
