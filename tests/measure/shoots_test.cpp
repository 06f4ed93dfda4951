// getPreshoots and getPostshoots fed the transition vectors of known records:
// regions, extremes and percentages bit for bit, window completeness, and
// the errors of inconsistent positions.
#include <cmath>
#include <string>
#include <vector>

#include "host/host_messages.h"
#include "measure/signal/internal/getPostshoots.h"
#include "measure/signal/internal/getPreshoots.h"
#include "runtime/runtime_checks.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;

// The transition vectors of getTransitions for one record, with levels 0
// and 1 and a 2 % tolerance unless a case says otherwise.
struct Record {
    std::vector<double> x, t;
    std::vector<double> durations, polarity, preStateIndex, postStateIndex;
    double upperLevel = 1.0, lowerLevel = 0.0, upperStateBound = 0.98, lowerStateBound = 0.02;
};

std::vector<double> instants(size_t n) {
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i);
    return t;
}

// x = [0, -0.1, 0, 1.2, 0.95, 1, 1, 1, 1, 1]: one rising transition.
Record overshootRecord() {
    Record r;
    r.x = {0, -0.1, 0, 1.2, 0.95, 1, 1, 1, 1, 1};
    r.t = instants(10);
    r.durations = {0.6666666666666665};
    r.polarity = {1};
    r.preStateIndex = {3};
    r.postStateIndex = {4};
    return r;
}

Record cut(Record r, size_t n) {
    r.x.resize(n);
    r.t.resize(n);
    return r;
}

// x = [0, 0, 0.5, 1, 1, 0.5, 0, 0, 0.5, 1, 1]: rising, falling, rising.
Record threeTransitions() {
    Record r;
    r.x = {0, 0, 0.5, 1, 1, 0.5, 0, 0, 0.5, 1, 1};
    r.t = instants(11);
    r.durations = {1.5999999999999999, 1.5999999999999996, 1.6000000000000005};
    r.polarity = {1, -1, 1};
    r.preStateIndex = {2, 5, 8};
    r.postStateIndex = {4, 7, 10};
    return r;
}

// The six fields of a ShootExtremes, column by column, and its extents.
struct Fields {
    std::vector<double> maxPct, minPct, maxValue, minValue, maxTime, minTime;
    int32_t rows = -1, cols = -1;
    bool complete = false;
};

std::vector<double> values(const DynArray<double>* a) { return {a->data.get(), a->data.get() + numel(a)}; }

enum class Kind { Pre, Post };

Fields run(Kind kind, Record& r) {
    Fields f;
    Borrowed x(r.x), t(r.t), durations(r.durations), polarity(r.polarity), pre(r.preStateIndex),
        post(r.postStateIndex);
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        ShootExtremes shoots;
        shootExtremesInit(ctx, &shoots, true);
        if (kind == Kind::Pre) {
            getPreshoots(ctx, x.get(), t.get(), r.upperLevel, r.lowerLevel, r.upperStateBound, r.lowerStateBound,
                         durations.get(), polarity.get(), pre.get(), post.get(), &shoots);
        } else {
            f.complete = getPostshoots(ctx, x.get(), t.get(), r.upperLevel, r.lowerLevel, r.upperStateBound,
                                       r.lowerStateBound, durations.get(), polarity.get(), pre.get(), post.get(),
                                       &shoots);
        }
        f.maxPct = values(shoots.maxPct);
        f.minPct = values(shoots.minPct);
        f.maxValue = values(shoots.maxValue);
        f.minValue = values(shoots.minValue);
        f.maxTime = values(shoots.maxTime);
        f.minTime = values(shoots.minTime);
        f.rows = shoots.maxPct->size[0];
        f.cols = shoots.maxPct->size[1];
        shootExtremesFree(&shoots);
        qrt_heapStackLeave();
    });
    return f;
}

void expectFields(const Fields& expected, const Fields& actual) {
    EXPECT_TRUE(bitsEqual(expected.maxPct, actual.maxPct)) << "maxPct";
    EXPECT_TRUE(bitsEqual(expected.minPct, actual.minPct)) << "minPct";
    EXPECT_TRUE(bitsEqual(expected.maxValue, actual.maxValue)) << "maxValue";
    EXPECT_TRUE(bitsEqual(expected.minValue, actual.minValue)) << "minValue";
    EXPECT_TRUE(bitsEqual(expected.maxTime, actual.maxTime)) << "maxTime";
    EXPECT_TRUE(bitsEqual(expected.minTime, actual.minTime)) << "minTime";
    EXPECT_EQ(actual.rows, static_cast<int32_t>(expected.maxPct.size()));
    EXPECT_EQ(actual.cols, expected.maxPct.empty() ? 0 : 1);
}

class ShootsTest : public LeakCheckedTest {};

TEST_F(ShootsTest, StatedRecordsBitForBit) {
    struct Case {
        std::string name;
        Record record;
        Fields pre, post;
        bool complete;
    };
    const Case cases[] = {
        // Pre-shoot region 2..3 (window opens at 0.01666666666666705);
        // post-shoot region 4..5 (window closes at 4.816666666666666).
        {"overshoot", overshootRecord(),
         {{0}, {10}, {0}, {-0.1}, {2}, {1}},
         {{19.999999999999996}, {5.000000000000004}, {1.2}, {0.95}, {3}, {4}},
         true},
        // No instant beyond the post-shoot window: the region runs to the end.
        {"overshoot cut after five samples", cut(overshootRecord(), 5),
         {{0}, {10}, {0}, {-0.1}, {2}, {1}},
         {{19.999999999999996}, {5.000000000000004}, {1.2}, {0.95}, {3}, {4}},
         false},
        // The second pre-shoot region reaches back over the first transition
        // to position 1; the third starts at postStateIndex(2) = 7. The
        // post-shoot regions stop before the successor's last state sample:
        // 4..4 and 7..7; the last runs to the end of the record.
        {"three transitions", threeTransitions(),
         {{0, 0, 0}, {0, 100, 0}, {0, 1, 0}, {0, 0, 0}, {0, 3, 6}, {0, 0, 6}},
         {{0, 0, 0}, {0, 0, 0}, {1, 0, 1}, {1, 0, 1}, {3, 6, 9}, {3, 6, 9}},
         false},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        expectFields(c.pre, run(Kind::Pre, c.record));
        const Fields post = run(Kind::Post, c.record);
        expectFields(c.post, post);
        EXPECT_EQ(post.complete, c.complete);
    }
}

TEST_F(ShootsTest, FallingTransitionsMeasureFromTheirOwnStateLevels) {
    // A bump above the upper level before the fall, a dip below the lower
    // level after it, and a record that goes on past the window.
    Record r;
    r.x = {1, 1, 1.05, 1, 0, -0.3, 0.1, 0, 0, 0, 0, 0};
    r.t = instants(12);
    r.durations = {0.8};
    r.polarity = {-1};
    r.preStateIndex = {4};
    r.postStateIndex = {5};
    const Fields pre = run(Kind::Pre, r);
    // Region 2..4 (window opens at 3.02 - 2.4 = 0.62): bump 1.05 at t = 2.
    EXPECT_TRUE(bitsEqual({((1.05 - 1.0) / 1.0) * 100.0}, pre.maxPct));
    EXPECT_TRUE(bitsEqual({2}, pre.maxTime));
    EXPECT_TRUE(bitsEqual({0}, pre.minPct));
    const Fields post = run(Kind::Post, r);
    // Region 5..7 (window closes at 3.98 + 2.4): dip -0.3 at t = 5.
    EXPECT_TRUE(bitsEqual({((0.0 - -0.3) / 1.0) * 100.0}, post.minPct));
    EXPECT_TRUE(bitsEqual({5}, post.minTime));
    EXPECT_TRUE(bitsEqual({((0.1 - 0.0) / 1.0) * 100.0}, post.maxPct));
    EXPECT_TRUE(bitsEqual({6}, post.maxTime));
    EXPECT_TRUE(post.complete);
}

TEST_F(ShootsTest, ExtremesSkipNaNAndKeepTheLowestPositionOfATie) {
    // A rising transition after x(4), with a window that opens long before
    // the record: the pre-shoot region is 1..4.
    struct Case {
        std::string name;
        std::vector<double> region;
        Fields pre;
    };
    const Case cases[] = {
        {"equal samples", {0.01, 0.01, 0.01, 0.01}, {{1}, {-1}, {0.01}, {0.01}, {0}, {0}}},
        {"ties", {-0.01, 0.01, -0.01, 0.01}, {{1}, {1}, {0.01}, {-0.01}, {1}, {0}}},
        {"NaN skipped", {kNaN, 0.01, kNaN, 0.005}, {{1}, {-0.5}, {0.01}, {0.005}, {1}, {3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r;
        r.x = c.region;
        r.x.insert(r.x.end(), {1, 1, 1});
        r.t = instants(7);
        r.durations = {10};
        r.polarity = {1};
        r.preStateIndex = {4};
        r.postStateIndex = {5};
        expectFields(c.pre, run(Kind::Pre, r));
    }
}

TEST_F(ShootsTest, AnAllNaNRegionGivesNaNAtItsFirstInstant) {
    // The last transition's window ends at NaN (x(q) is NaN), so no instant
    // lies beyond it and its region q..end holds only NaN samples.
    Record r;
    r.x = {0, 0, kNaN, kNaN, kNaN};
    r.t = instants(5);
    r.durations = {0.5};
    r.polarity = {1};
    r.preStateIndex = {2};
    r.postStateIndex = {3};
    const Fields post = run(Kind::Post, r);
    expectFields({{kNaN}, {kNaN}, {kNaN}, {kNaN}, {2}, {2}}, post);
    EXPECT_FALSE(post.complete);
}

TEST_F(ShootsTest, NoTransitionGivesEmptyFieldsAndACompleteWindow) {
    Record r;
    r.x = {0, 0, 0};
    r.t = instants(3);
    expectFields({}, run(Kind::Pre, r));
    const Fields post = run(Kind::Post, r);
    expectFields({}, post);
    EXPECT_TRUE(post.complete);
}

TEST_F(ShootsTest, ZeroAmplitudeFollowsIEEEDivision) {
    Record r = overshootRecord();
    r.upperLevel = 0;  // the divisor upperLevel - lowerLevel is 0
    const Fields post = run(Kind::Post, r);
    EXPECT_TRUE(std::isinf(post.maxPct[0]) && post.maxPct[0] > 0);
    EXPECT_TRUE(std::isinf(post.minPct[0]) && post.minPct[0] < 0);
}

TEST_F(ShootsTest, InconsistentPositionsRaiseBeforeReadingOutsideTheRecord) {
    struct Case {
        std::string name;
        Kind kind;
        std::vector<double> pre, post;
        size_t n;  // samples kept of the overshoot record
        std::string identifier;
    };
    const Case cases[] = {
        {"pre past the end of t", Kind::Pre, {10}, {11}, 10, host::id::IndexOutOfRange},
        {"post before the first sample", Kind::Post, {3}, {1}, 10, host::id::IndexOutOfRange},
        {"fractional position", Kind::Pre, {2.5}, {4}, 10, host::id::NonInteger},
        {"NaN position", Kind::Post, {3}, {kNaN}, 10, host::id::NonInteger},
        // The post-shoot region of the first transition ends before it starts.
        {"regions out of order", Kind::Post, {3, 3}, {6, 7}, 10, "Vantor:toolbox:vek_min_or_max_varDimZero"},
        // The region's end comes from t, which is longer than x.
        {"t longer than x", Kind::Post, {3}, {4}, 4, host::id::IndexOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r = overshootRecord();
        r.x.resize(c.n);
        r.preStateIndex = c.pre;
        r.postStateIndex = c.post;
        r.polarity.assign(c.pre.size(), 1.0);
        r.durations.assign(c.pre.size(), 0.6666666666666665);
        Borrowed x(r.x), t(r.t), durations(r.durations), polarity(r.polarity), pre(r.preStateIndex),
            post(r.postStateIndex);
        const host::ErrorReport report = kernelError([&](const CallContext* ctx) {
            qrt_heapStackEnter();
            ShootExtremes shoots;
            shootExtremesInit(ctx, &shoots, true);
            if (c.kind == Kind::Pre)
                getPreshoots(ctx, x.get(), t.get(), 1, 0, 0.98, 0.02, durations.get(), polarity.get(), pre.get(),
                             post.get(), &shoots);
            else
                getPostshoots(ctx, x.get(), t.get(), 1, 0, 0.98, 0.02, durations.get(), polarity.get(), pre.get(),
                              post.get(), &shoots);
            shootExtremesFree(&shoots);
            qrt_heapStackLeave();
        });
        EXPECT_EQ(report.identifier, c.identifier);
    }
}

// The regions follow their rules on instants that are not in order too:
// x(k) = -k makes a region's largest sample its first and its smallest its
// last, so the extremes give the region's bounds, checked against the rules
// applied position by position.
TEST_F(ShootsTest, RegionsFollowTheirRulesOnUnorderedInstants) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    auto lowestLater = [](const std::vector<double>& t, int from, int to, double bound) {
        for (int j = from; j <= to; ++j)
            if (t[j - 1] > bound) return j;
        return 0;
    };
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const int n = 40;
        Record r;
        for (int k = 1; k <= n; ++k) {
            r.x.push_back(-k);
            r.t.push_back(static_cast<double>(next(60)) * 0.5);
        }
        // Alternating transitions at increasing positions, each pair p < q.
        int position = 1 + static_cast<int>(next(4));
        for (int i = 0; position + 2 < n; ++i) {
            const int q = position + 1 + static_cast<int>(next(3));
            if (q > n - 1) break;
            r.preStateIndex.push_back(position);
            r.postStateIndex.push_back(q);
            r.polarity.push_back(i % 2 == 0 ? 1 : -1);
            r.durations.push_back(static_cast<double>(next(8)));
            position = q + static_cast<int>(next(5));
        }
        const Fields pre = run(Kind::Pre, r);
        const Fields post = run(Kind::Post, r);
        const size_t m = r.polarity.size();
        for (size_t i = 0; i < m; ++i) {
            const int p = static_cast<int>(r.preStateIndex[i]);
            const int q = static_cast<int>(r.postStateIndex[i]);
            const double rising = r.polarity[i];
            const double initialBound = (rising * (0.02 - 0.98) + (0.02 + 0.98)) * 0.5;
            const double finalBound = (rising * (0.98 - 0.02) + (0.98 + 0.02)) * 0.5;
            const double leave = r.t[p - 1] + ((r.t[p] - r.t[p - 1]) * (initialBound - r.x[p - 1])) / (r.x[p] - r.x[p - 1]);
            const double enter = r.t[q - 2] + ((r.t[q - 1] - r.t[q - 2]) * (finalBound - r.x[q - 2])) / (r.x[q - 1] - r.x[q - 2]);
            int s = lowestLater(r.t, 1, p, leave - r.durations[i] * 3.0);
            if (s != 0 && i >= 2 && s < r.postStateIndex[i - 1]) s = static_cast<int>(r.postStateIndex[i - 1]);
            if (s == 0) s = p;
            EXPECT_EQ(pre.maxValue[i], -s) << "pre-shoot region start of " << i;
            const int k = lowestLater(r.t, q, n, r.durations[i] * 3.0 + enter);
            int e;
            if (i + 1 < m) {
                const int nextPre = static_cast<int>(r.preStateIndex[i + 1]);
                e = k != 0 && k <= nextPre ? k : nextPre;
                if (e > q) --e;
            } else {
                e = k == 0 ? n : (k > q ? k - 1 : k);
                EXPECT_EQ(post.complete, k != 0);
            }
            EXPECT_EQ(post.minValue[i], -e) << "post-shoot region end of " << i;
        }
    }
}

}  // namespace
}  // namespace quillet::test
