// BilevelMetrics end to end through the gateway: levels, derived levels,
// transition readouts and measure lines 1 to 10.
#include <cmath>
#include <string>
#include <vector>

#include "host/host_messages.h"
#include "runtime/message_ids.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;

class BilevelMetricsTest : public LeakCheckedTest {};

// The arguments by name; the defaults are the seven-sample record's call.
struct BilevelCall {
    // The record rises between instants 1 and 2 and falls between instants 4 and 5, so one
    // positive and one negative transition are there to be measured.
    std::vector<double> x{0, 0, 1, 1, 1, 0, 0};
    std::vector<double> t{0, 1, 2, 3, 4, 5, 6};
    bool autoLevel = false;
    std::vector<double> stateLevels{0, 1};
    double pctTol = 2;
    std::vector<double> pctRefLevels{10, 50, 90};
    double seek = 1;
    std::vector<double> xLim{0, 6};
    bool aberrations = false, cycles = false, lines = true;
    // A double and not an integer, so that the tests can also pass fractions, NaN, infinities and
    // values outside the int32 range.
    double numMeasLines = 10;

    // Arguments go by position, so the order of the pushes must match the callee's. Each call
    // builds new arrays; a test that checks its inputs afterwards has to hold on to the returned
    // vector.
    std::vector<ArrayPtr> args() const {
        std::vector<ArrayPtr> a;
        a.push_back(col(x));
        a.push_back(col(t));
        a.push_back(logical(autoLevel));
        a.push_back(row(stateLevels));
        a.push_back(scalar(pctTol));
        a.push_back(row(pctRefLevels));
        a.push_back(scalar(seek));
        a.push_back(row(xLim));
        a.push_back(logical(aberrations));
        a.push_back(logical(cycles));
        a.push_back(logical(lines));
        a.push_back(scalar(numMeasLines));
        return a;
    }
};

// The dimensions are kept beside the values because the values alone can't tell a 1x2 level line
// from a 2x1 crossing line.
struct Line {
    std::vector<int32_t> xDims, yDims;
    std::vector<double> x, y;
};

struct Outputs {
    std::vector<double> levels, transitions, aberrations, cycles;
    std::vector<int32_t> linesDims;
    std::vector<Line> lines;
};

// Copies the five results into plain vectors, so they stay usable after the host arrays in r are
// released. The shape of the levels is checked here, which covers every test that goes through
// run.
Outputs run(const BilevelCall& c) {
    const std::vector<ArrayPtr> r = call("BilevelMetrics", c.args(), 5);
    Outputs o{host::doubleValues(r[0].get()), host::doubleValues(r[1].get()), host::doubleValues(r[2].get()),
              host::doubleValues(r[3].get()), host::arrayDims(r[4].get()), {}};
    EXPECT_EQ(host::arrayDims(r[0].get()), (std::vector<int32_t>{1, 2}));
    // Record indices are 0-based here, while the failure messages and index errors count records
    // from 1.
    for (int32_t i = 0; i < host::elementCount(r[4].get()); ++i) {
        const HostArray* xData = host::recordField(r[4].get(), i, "xData");
        const HostArray* yData = host::recordField(r[4].get(), i, "yData");
        o.lines.push_back({host::arrayDims(xData), host::arrayDims(yData), host::doubleValues(xData),
                           host::doubleValues(yData)});
    }
    return o;
}

host::ErrorReport failure(const BilevelCall& c) { return callError("BilevelMetrics", c.args(), 5); }

// The parentheses matter: braces would make a two-element vector holding 8 and NaN. Every test
// here leaves aberrations and cycles off, and both results are then expected to be eight NaNs.
const std::vector<double> kAllNaN8(8, kNaN);

// An unused record must be 0x0 in both fields; another empty shape such as 1x0 fails.
void expectEmpty(const Line& line, const std::string& what) {
    EXPECT_EQ(line.xDims, (std::vector<int32_t>{0, 0})) << what;
    EXPECT_EQ(line.yDims, (std::vector<int32_t>{0, 0})) << what;
}

// Level lines are horizontal: x holds the two window bounds as given, even reversed or NaN, and y
// repeats the level. The caller must make sure that o has at least levels.size() records, since
// the indexing is unchecked.
void expectLevelLines(const Outputs& o, const std::vector<double>& xLim, const std::vector<double>& levels) {
    for (size_t j = 0; j < levels.size(); ++j) {
        EXPECT_EQ(o.lines[j].xDims, (std::vector<int32_t>{1, 2})) << "record " << j + 1;
        EXPECT_TRUE(bitsEqual(xLim, o.lines[j].x)) << "record " << j + 1;
        EXPECT_TRUE(bitsEqual({levels[j], levels[j]}, o.lines[j].y)) << "record " << j + 1;
    }
}

// Records 1 to 7 for states 0 and 1, tolerance 2 and references 10, 50, 90: the upper state plus
// and minus 0.02, the three references from the highest down, then the lower state plus and minus
// 0.02.
const std::vector<double> kSevenSampleLevels{1.02, 0.98, 0.9, 0.5, 0.1, 0.02, -0.02};

TEST_F(BilevelMetricsTest, SevenSampleRecordBitForBit) {
    const Outputs o = run({});
    EXPECT_TRUE(bitsEqual({0, 1}, o.levels));
    // The order is upper level, lower level, their difference, then count, duration and slew rate
    // for the rise and the same three for the fall. The rise lasts 1.9 - 1.1, which in doubles is
    // just under 0.8, so its slew rate 0.8 / duration lands just above 1.
    EXPECT_TRUE(bitsEqual({1, 0, 1, 1, 0.7999999999999998, 1.0000000000000002, 1, 0.8000000000000007,
                           -0.9999999999999992},
                          o.transitions));
    EXPECT_TRUE(bitsEqual(kAllNaN8, o.aberrations));
    EXPECT_TRUE(bitsEqual(kAllNaN8, o.cycles));
    // Fatal on purpose: the code below indexes records up to the tenth.
    ASSERT_EQ(o.linesDims, (std::vector<int32_t>{1, 10}));
    expectLevelLines(o, {0, 6}, kSevenSampleLevels);
    // Each pair holds the rising and then the falling crossing, interpolated between samples. At
    // 10 percent the rise from instant 1 crosses at 1.1 and the fall from instant 4 crosses at
    // 4.9.
    const std::vector<double> crossings[3] = {{1.1, 4.9}, {1.5, 4.5}, {1.9, 4.1}};
    const double refs[3] = {0.1, 0.5, 0.9};
    for (int j = 0; j < 3; ++j) {
        const Line& line = o.lines[7 + j];
        EXPECT_EQ(line.xDims, (std::vector<int32_t>{2, 1}));
        EXPECT_EQ(line.yDims, (std::vector<int32_t>{2, 1}));
        EXPECT_TRUE(bitsEqual(crossings[j], line.x)) << "record " << 8 + j;
        EXPECT_TRUE(bitsEqual({refs[j], refs[j]}, line.y)) << "record " << 8 + j;
    }
}

// The window selects transitions by their middle crossing, both bounds
// inclusive; the crossing lines ignore it, the level lines span it.
TEST_F(BilevelMetricsTest, TimeWindow) {
    struct Case {
        std::vector<double> xLim, readouts4to9;
    };
    // Both durations are nominally 0.8 but are differences of different doubles (1.9 - 1.1 and 4.9
    // - 4.1), so their last bits differ and each direction needs its own constants.
    const double rise = 0.7999999999999998, riseSlew = 1.0000000000000002;
    const double fall = 0.8000000000000007, fallSlew = -0.9999999999999992;
    const Case cases[] = {
        {{2, 6}, {0, kNaN, kNaN, 1, fall, fallSlew}},
        {{1.5, 4.5}, {1, rise, riseSlew, 1, fall, fallSlew}},
        {{1.5, 4.4}, {1, rise, riseSlew, 0, kNaN, kNaN}},
        {{6, 0}, {0, kNaN, kNaN, 0, kNaN, kNaN}},     // start after end: empty
        {{kNaN, 6}, {0, kNaN, kNaN, 0, kNaN, kNaN}},  // NaN bound: nothing inside
        {{-kInf, kInf}, {1, rise, riseSlew, 1, fall, fallSlew}},
    };
    for (const Case& c : cases) {
        BilevelCall bc;
        bc.xLim = c.xLim;
        const Outputs o = run(bc);
        // The two levels and their difference don't depend on the window. A direction with no
        // transition inside it reads count 0 with NaN duration and slew rate.
        std::vector<double> expected{1, 0, 1};
        expected.insert(expected.end(), c.readouts4to9.begin(), c.readouts4to9.end());
        EXPECT_TRUE(bitsEqual(expected, o.transitions)) << ::testing::PrintToString(c.xLim);
        expectLevelLines(o, c.xLim, kSevenSampleLevels);
        EXPECT_TRUE(bitsEqual({1.5, 4.5}, o.lines[8].x));
    }
}

TEST_F(BilevelMetricsTest, AutomaticLevels) {
    BilevelCall c;
    c.autoLevel = true;
    c.stateLevels = {-5, 7};  // replaced, and the caller's array stays as it is
    // Kept in a variable because args[3] is read again after the call to show that the estimate
    // wasn't written into it.
    const std::vector<ArrayPtr> args = c.args();
    const std::vector<ArrayPtr> r = call("BilevelMetrics", args, 5);
    EXPECT_TRUE(bitsEqual({0.005, 0.995}, host::doubleValues(r[0].get())));
    EXPECT_TRUE(bitsEqual({-5, 7}, host::doubleValues(args[3].get())));
    // Every derived value follows from the estimated levels.
    const double u = (0.995 - 0.005) / 100;
    const std::vector<double> transitions = host::doubleValues(r[1].get());
    EXPECT_TRUE(bitsEqual({0.995, 0.005, 0.995 - 0.005, 1}, {transitions.begin(), transitions.begin() + 4}));
    // Index 3 is record 4, the middle reference line.
    const HostArray* midLine = host::recordField(r[4].get(), 3, "yData");
    EXPECT_TRUE(bitsEqual({u * 50 + 0.005, u * 50 + 0.005}, host::doubleValues(midLine)));
}

TEST_F(BilevelMetricsTest, NoTransition) {
    struct Case {
        std::string what;
        std::vector<double> x, stateLevels;
    };
    const Case cases[] = {
        {"constant", {0.5, 0.5, 0.5, 0.5}, {0, 1}},
        {"empty", {}, {0, 1}},
        {"NaN levels", {0, 0, 1, 1, 1, 0, 0}, {kNaN, kNaN}},
    };
    for (const Case& c : cases) {
        BilevelCall bc;
        bc.x = c.x;
        bc.stateLevels = c.stateLevels;
        bc.numMeasLines = 12;
        const Outputs o = run(bc);
        EXPECT_TRUE(bitsEqual(c.stateLevels, o.levels)) << c.what;
        // With no transition at all the counts are NaN too, unlike the 0 of a window that merely
        // excludes the transitions.
        std::vector<double> expected(9, kNaN);
        expected[0] = c.stateLevels[1];
        expected[1] = c.stateLevels[0];
        EXPECT_TRUE(bitsEqual(expected, o.transitions)) << c.what;  // element 3 stays NaN
        EXPECT_TRUE(bitsEqual(kAllNaN8, o.aberrations)) << c.what;
        EXPECT_TRUE(bitsEqual(kAllNaN8, o.cycles)) << c.what;
        ASSERT_EQ(o.lines.size(), 12u);
        // The level lines are drawn even without a transition; only the crossing records and those
        // after them stay empty.
        for (size_t j = 0; j < 7; ++j) EXPECT_EQ(o.lines[j].xDims, (std::vector<int32_t>{1, 2})) << c.what;
        for (size_t j = 7; j < 12; ++j) expectEmpty(o.lines[j], c.what + " record " + std::to_string(j + 1));
    }
}

TEST_F(BilevelMetricsTest, MeasureLineCounts) {
    for (double count : {10.0, 15.0, 20.0}) {
        BilevelCall c;
        c.numMeasLines = count;
        const Outputs o = run(c);
        ASSERT_EQ(o.linesDims, (std::vector<int32_t>{1, static_cast<int32_t>(count)}));
        // Records past the tenth exist but are never filled; for a count of 10 this loop has
        // nothing to check.
        for (size_t j = 10; j < o.lines.size(); ++j) expectEmpty(o.lines[j], "record " + std::to_string(j + 1));
    }
    // Without measure lines every record stays empty, whatever their number.
    for (double count : {0.0, 3.0, 20.0}) {
        BilevelCall c;
        c.lines = false;
        c.numMeasLines = count;
        const Outputs o = run(c);
        ASSERT_EQ(o.linesDims, (std::vector<int32_t>{1, static_cast<int32_t>(count)}));
        for (size_t j = 0; j < o.lines.size(); ++j) expectEmpty(o.lines[j], "record " + std::to_string(j + 1));
    }
}

TEST_F(BilevelMetricsTest, TooFewMeasureLinesFailTheIndexCheck) {
    struct Case {
        std::vector<double> x;
        double count;
        int32_t record;  // the record whose store fails
    };
    const Case cases[] = {
        {{0, 0, 1, 1, 1, 0, 0}, 7, 8},
        {{0, 0, 1, 1, 1, 0, 0}, 9, 10},
        {{0, 0, 1, 1, 1, 0, 0}, 0, 1},
        {{0.5, 0.5}, 6, 7},  // no transition: records 1 to 7 only
    };
    for (const Case& c : cases) {
        BilevelCall bc;
        bc.x = c.x;
        bc.numMeasLines = c.count;
        const host::ErrorReport report = failure(bc);
        EXPECT_EQ(report.identifier, host::id::IndexOutOfRange) << c.count;
        // The arguments are the failing record, the lowest valid index and the record count. A
        // count of 7 gives 8, 1, 7: seven level lines fit and the first crossing line doesn't.
        EXPECT_EQ(report.arguments,
                  (std::vector<host::MessageValue>{c.record, 1, static_cast<int32_t>(c.count)}))
            << c.count;
    }
    // The boundary case: without crossing lines, seven records are exactly enough.
    BilevelCall noTransition;
    noTransition.x = {0.5, 0.5};
    noTransition.numMeasLines = 7;
    EXPECT_EQ(run(noTransition).lines.size(), 7u);
}

TEST_F(BilevelMetricsTest, MeasureLineCountMustBeANonNegativeInteger) {
    // The two large values lie one step outside the int32 range at either end. -0.5 is here
    // because the integer check comes before the sign check.
    for (double count : {2.5, kNaN, kInf, -kInf, 2147483648.0, -2147483649.0, -0.5}) {
        BilevelCall c;
        c.numMeasLines = count;
        const host::ErrorReport report = failure(c);
        EXPECT_EQ(report.identifier, msg::NonIntegerInput) << count;
        EXPECT_EQ(report.arguments, (std::vector<host::MessageValue>{INT32_MIN, INT32_MAX})) << count;
    }
    // Both are valid int32 values, the second being the smallest, so they pass the integer check
    // and fail on their sign.
    for (double count : {-1.0, -2147483648.0}) {
        BilevelCall c;
        c.numMeasLines = count;
        EXPECT_EQ(failure(c).identifier, host::id::Negative) << count;
    }
    BilevelCall zero;
    // Needed because a count of zero with measure lines on would fail at record 1. Negative zero
    // counts as zero and gives a 1x0 result.
    zero.lines = false;
    zero.numMeasLines = -0.0;
    EXPECT_EQ(run(zero).linesDims, (std::vector<int32_t>{1, 0}));
}

TEST_F(BilevelMetricsTest, BadInputStopsTheCallAndLeavesTheCallersLevels) {
    struct Case {
        std::string what;
        BilevelCall call;
        const char* identifier;
    };
    std::vector<Case> cases;
    {
        BilevelCall c;
        c.autoLevel = true;
        c.x = {};
        c.t = {};
        cases.push_back({"empty x with auto levels", c, msg::MinOrMaxVarDimZero});
    }
    {
        BilevelCall c;
        // The fall ends at the sixth sample, so five instants are one too few.
        c.t = {0, 1, 2, 3, 4};
        cases.push_back({"t shorter than the last position read", c, host::id::IndexOutOfRange});
    }
    {
        BilevelCall c;
        c.x = {0, 0, kNaN, 1, 1};
        c.autoLevel = true;
        cases.push_back({"NaN inside a transition", c, host::id::SubAssignMismatch});
    }
    {
        BilevelCall c;
        // The band around the lower state reaches 0.15 while the lower reference is 0.1. The
        // record starts at 0.12, inside the band but already above the reference, so the rise
        // never crosses it.
        c.pctTol = 15;  // the state band reaches above the lower reference
        c.x = {0.12, 0.12, 1, 1};
        c.stateLevels = {0, 1};
        cases.push_back({"reference level inside the state band", c, host::id::SubAssignMismatch});
    }
    {
        BilevelCall c;
        // The upper reference becomes -0.5, which a record running from 0 to 1 never reaches.
        c.pctRefLevels = {10, 50, -50};  // upper reference below the lower state
        c.x = {0, 1};
        c.t = {0, 1};
        cases.push_back({"upper reference below the middle", c, host::id::IndexOutOfRange});
    }
    for (const Case& c : cases) {
        const std::vector<ArrayPtr> args = c.call.args();
        try {
            call("BilevelMetrics", args, 5);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const host::CallError& error) {
            EXPECT_EQ(error.report().identifier, c.identifier) << c.what;
        }
        // Runs after the catch, so the caller's levels are compared even when the error was
        // missing or had another identifier.
        EXPECT_TRUE(bitsEqual(c.call.stateLevels, host::doubleValues(args[3].get()))) << c.what;
    }
}

// A t longer than x is fine; a t that still covers every position read is too.
TEST_F(BilevelMetricsTest, LongerOrJustLongEnoughTime) {
    // The second t has six instants for seven samples. That suffices because the crossing at 4.9
    // is interpolated from the fifth and sixth.
    for (const std::vector<double>& t : {std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8},
                                         std::vector<double>{0, 1, 2, 3, 4, 5}}) {
        BilevelCall c;
        c.t = t;
        const Outputs o = run(c);
        EXPECT_TRUE(bitsEqual({1.1, 4.9}, o.lines[7].x));
    }
}

// NaN instants are copied into the crossing lines as they are, and a NaN
// middle crossing keeps its transition out of the window.
TEST_F(BilevelMetricsTest, NaNInstants) {
    BilevelCall c;
    c.x = {0, 0, 1, 1, 1, 0, 0};
    // The NaN is the end point of the rise, so its interpolated crossings become NaN. The fall
    // uses instants 4 and 5 and keeps its usual readouts.
    c.t = {0, 1, kNaN, 3, 4, 5, 6};
    const Outputs o = run(c);
    EXPECT_TRUE(bitsEqual({kNaN, 4.5}, o.lines[8].x));
    EXPECT_TRUE(bitsEqual({0.5, 0.5}, o.lines[8].y));
    EXPECT_TRUE(bitsEqual({1, 0, 1, 0, kNaN, kNaN, 1, 0.8000000000000007, -0.9999999999999992}, o.transitions));
}

}  // namespace
}  // namespace quillet::test
