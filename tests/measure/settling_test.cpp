// getSettling fed the transition vectors of known records: settling
// instants, values and times bit for bit, the windows cut by the record's
// end or the next transition, and the index error of a band too wide.
#include <cmath>
#include <string>
#include <vector>

#include "host/host_messages.h"
#include "measure/signal/internal/getSettling.h"
#include "runtime/runtime_checks.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;

struct Record {
    std::vector<double> x, t;
    std::vector<double> polarity, midCrossTimes, preStateIndex, postStateIndex;
    double upperLevel = 1.0, lowerLevel = 0.0, pctTol = 2.0;
};

std::vector<double> instants(size_t n) {
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i);
    return t;
}

// x = [0, -0.1, 0, 1.2, 0.95, 1, 1, 1, 1, 1]: one rising transition.
Record overshootRecord(size_t n = 10) {
    Record r;
    r.x = {0, -0.1, 0, 1.2, 0.95, 1, 1, 1, 1, 1};
    r.x.resize(n);
    r.t = instants(n);
    r.polarity = {1};
    r.midCrossTimes = {2.4166666666666665};
    r.preStateIndex = {3};
    r.postStateIndex = {4};
    return r;
}

// x = [0, 0, 1.1, 1, 1, 0, 0, 0, 1, 1, 1]: rising, falling, rising.
Record threeTransitions() {
    Record r;
    r.x = {0, 0, 1.1, 1, 1, 0, 0, 0, 1, 1, 1};
    r.t = instants(11);
    r.polarity = {1, -1, 1};
    r.midCrossTimes = {1.4545454545454546, 4.5, 7.5};
    r.preStateIndex = {2, 5, 8};
    r.postStateIndex = {3, 6, 9};
    return r;
}

struct Settling {
    std::vector<double> times, values, instants;
    bool complete = false;
    int32_t rows = -1, cols = -1;
};

std::vector<double> values(const DynArray<double>* a) { return {a->data.get(), a->data.get() + numel(a)}; }

template <class Body>
auto withSettling(const Record& r, double seek, Body body) {
    // The record is copied into the call, which may run after this returns.
    return [r, seek, body](const CallContext* ctx) {
        Borrowed x(r.x), t(r.t), polarity(r.polarity), mid(r.midCrossTimes), pre(r.preStateIndex),
            post(r.postStateIndex);
        qrt_heapStackEnter();
        DynArray<double>* times = nullptr;
        DynArray<double>* settled = nullptr;
        DynArray<double>* at = nullptr;
        dynArrayInit(ctx, &times, 2, true);
        dynArrayInit(ctx, &settled, 2, true);
        dynArrayInit(ctx, &at, 2, true);
        const bool complete = getSettling(ctx, x.get(), t.get(), r.upperLevel, r.lowerLevel, r.pctTol, seek,
                                          polarity.get(), mid.get(), pre.get(), post.get(), times, settled, at);
        body(complete, times, settled, at);
        dynArrayFree(&at);
        dynArrayFree(&settled);
        dynArrayFree(&times);
        qrt_heapStackLeave();
    };
}

Settling run(const Record& r, double seek) {
    Settling s;
    runKernel(withSettling(r, seek, [&](bool complete, const DynArray<double>* times, const DynArray<double>* settled,
                                        const DynArray<double>* at) {
        s = Settling{values(times), values(settled), values(at), complete, times->size[0], times->size[1]};
    }));
    return s;
}

class SettlingTest : public LeakCheckedTest {};

TEST_F(SettlingTest, StatedRecordsBitForBit) {
    struct Case {
        std::string name;
        Record record;
        double seek;
        Settling expected;
    };
    const Case cases[] = {
        // Window ends at 4.416666666666666, k = 6; the last sample outside
        // the band is 5 and the lower band edge is crossed after it.
        {"seek 2", overshootRecord(), 2, {{2.183333333333334}, {0.98}, {4.6000000000000005}, true}},
        // k = 5 is itself still outside the band.
        {"seek 1", overshootRecord(), 1, {{kNaN}, {kNaN}, {kNaN}, true}},
        // The window closes (2.9166666666666665) before t(4) = 3.
        {"seek 0.5", overshootRecord(), 0.5, {{kNaN}, {kNaN}, {kNaN}, true}},
        {"seek 3", overshootRecord(), 3, {{2.183333333333334}, {0.98}, {4.6000000000000005}, true}},
        {"cut after five samples", overshootRecord(5), 2, {{kNaN}, {kNaN}, {kNaN}, false}},
        {"three transitions, seek 1", threeTransitions(), 1,
         {{1.3454545454545457, 0.4800000000000004, 0.4800000000000004},
          {1.02, 0.019999999999999574, 0.9800000000000004},
          {2.8000000000000003, 4.98, 7.98},
          true}},
        // The first two windows reach past the next transition's last
        // state sample, the third past the record's end.
        {"three transitions, seek 3", threeTransitions(), 3,
         {{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, false}},
        // Only the first window closes before its transition reaches its state.
        {"three transitions, seek 0.5", threeTransitions(), 0.5,
         {{kNaN, 0.4800000000000004, 0.4800000000000004},
          {kNaN, 0.019999999999999574, 0.9800000000000004},
          {kNaN, 4.98, 7.98},
          true}},
        // A NaN window end finds no instant beyond it.
        {"NaN seek duration", threeTransitions(), kNaN,
         {{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settling s = run(c.record, c.seek);
        EXPECT_TRUE(bitsEqual(c.expected.times, s.times)) << "times";
        EXPECT_TRUE(bitsEqual(c.expected.values, s.values)) << "values";
        EXPECT_TRUE(bitsEqual(c.expected.instants, s.instants)) << "instants";
        EXPECT_EQ(c.expected.complete, s.complete);
        EXPECT_EQ(s.rows, static_cast<int32_t>(c.expected.times.size()));
        EXPECT_EQ(s.cols, 1);
    }
}

TEST_F(SettlingTest, ANaNSampleAfterTheLastOutsideMakesTheResultNaN) {
    // x(6) is NaN: never outside the band, so 5 stays the last sample
    // outside and the band edge is interpolated towards NaN.
    Record r = overshootRecord();
    r.x[5] = kNaN;
    const Settling s = run(r, 2);
    EXPECT_TRUE(bitsEqual({kNaN}, s.instants));
    EXPECT_TRUE(bitsEqual({kNaN}, s.values));
}

TEST_F(SettlingTest, NoTransitionGivesEmptyResultsAndACompleteWindow) {
    Record r;
    r.x = {0, 0};
    r.t = instants(2);
    const Settling s = run(r, 1);
    EXPECT_TRUE(s.times.empty() && s.values.empty() && s.instants.empty());
    EXPECT_EQ(s.rows, 0);
    EXPECT_EQ(s.cols, 0);
    EXPECT_TRUE(s.complete);
}

TEST_F(SettlingTest, ABandSoWideThatNothingLiesOutsideRaisesTheIndexError) {
    // With a 150 % tolerance even the sample before the transition is in the
    // final band; the results are never written.
    Record r = overshootRecord();
    r.pctTol = 150;
    const host::ErrorReport report = kernelError(withSettling(r, 2, [](bool, auto, auto, auto) {
        ADD_FAILURE() << "returned";
    }));
    EXPECT_EQ(report.identifier, host::id::IndexOutOfRange);
}

TEST_F(SettlingTest, PositionsOutsideTheRecordRaise) {
    struct Case {
        std::string name;
        std::vector<double> pre, post;
        size_t n;
    };
    const Case cases[] = {
        {"range start before the record", {0}, {4}, 10},
        // t ends at 10 but x at 6: k = 7 lies beyond x.
        {"x shorter than t", {3}, {4}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r = overshootRecord();
        r.preStateIndex = c.pre;
        r.postStateIndex = c.post;
        r.x.resize(c.n);
        const host::ErrorReport report = kernelError(withSettling(r, 3, [](bool, auto, auto, auto) {
            ADD_FAILURE() << "returned";
        }));
        EXPECT_EQ(report.identifier, host::id::IndexOutOfRange);
    }
}

}  // namespace
}  // namespace quillet::test
