// BilevelMetrics end to end with aberrations and cycles: outputs 2 to 4 and
// measure lines 11 to 15 bit for bit, the records cut mid-window, NaN
// samples and instants, zero amplitude and too few measure lines.
#include <cmath>
#include <string>
#include <vector>

#include "host/host_messages.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// Two kinds of check run here, both through the host call interface. The table-driven test copies
// a stored waveform, its time axis, seek value and window into an AberrationCall, turns that into
// an argument list, and compares what run() unpacks with stored digits. The other tests start from
// a shared clock waveform or a short step, change one or two settings, and look at either the
// outputs or the reported error identifier. Comparisons are exact to the last digit, so a
// harmless-looking reordering of arithmetic in the measurement can fail them.
constexpr double kNaN = NAN;

class BilevelAberrationsTest : public LeakCheckedTest {};

// Levels 0 and 1, tolerance 2 %, reference levels 10, 50 and 90 %, every
// switch on and 15 measure lines unless a case says otherwise.
struct AberrationCall {
    std::vector<double> x, t;
    // How far past a transition settling is looked for, in units of t. With 5 on the clock, whose
    // pulses last 4, the window from the rise at 3.5 reaches 8.5, beyond the fall at 7.5, and the
    // expected settling entries are NaN.
    double seek = 1;
    std::vector<double> xLim;
    std::vector<double> stateLevels{0, 1};
    bool aberrations = true, cycles = true, lines = true;
    // 15 is the smallest count that works with aberrations and lines both on, because the
    // aberration records are numbers 11 to 15.
    double numMeasLines = 15;

    // The order is positional and must match what BilevelMetrics reads. The wide-band test also
    // overwrites entries 4 (tolerance) and 5 (reference levels) by index, so inserting an argument
    // before them means changing that test too.
    std::vector<ArrayPtr> args() const {
        std::vector<ArrayPtr> a;
        a.push_back(col(x));
        a.push_back(col(t));
        a.push_back(logical(false));
        a.push_back(row(stateLevels));
        a.push_back(scalar(2));
        a.push_back(row({10, 50, 90}));
        a.push_back(scalar(seek));
        a.push_back(row(xLim));
        a.push_back(logical(aberrations));
        a.push_back(logical(cycles));
        a.push_back(logical(lines));
        a.push_back(scalar(numMeasLines));
        return a;
    }
};

// Dimensions are kept beside the values because an empty vector alone can't tell a 0 x 1 column
// from another empty shape.
struct Line {
    std::vector<int32_t> xDims, yDims;
    std::vector<double> x, y;
};

struct Outputs {
    std::vector<double> transitions, aberrations, cycles;
    std::vector<Line> lines;
};

// Asks for all five outputs but unpacks only the last four; r[0] is not examined here. Output 5 is
// an array of records, and its order is kept, so lines[i] is measure line i + 1. When it has no
// elements the loop does not run and lines stays empty.
Outputs run(const AberrationCall& c) {
    const std::vector<ArrayPtr> r = call("BilevelMetrics", c.args(), 5);
    Outputs o{host::doubleValues(r[1].get()), host::doubleValues(r[2].get()), host::doubleValues(r[3].get()), {}};
    for (int32_t i = 0; i < host::elementCount(r[4].get()); ++i) {
        const HostArray* xData = host::recordField(r[4].get(), i, "xData");
        const HostArray* yData = host::recordField(r[4].get(), i, "yData");
        o.lines.push_back({host::arrayDims(xData), host::arrayDims(yData), host::doubleValues(xData),
                           host::doubleValues(yData)});
    }
    return o;
}

// One waveform with its expected outputs. Tolerance, reference levels and state levels are not
// stored, so each row relies on the AberrationCall defaults of 2 %, 10/50/90 % and levels 0 and 1.
struct Expected {
    std::string name;
    std::vector<double> x, t;
    double seek;
    std::vector<double> xLim;
    // Transitions hold count, duration and slew rate for rises, then for falls. In the overshoot
    // record the rise from 0 at t = 2 to 1.2 at t = 3 passes 0.1 at 2.0833 and 0.9 at 2.75, so it
    // lasts 0.6667 with slope 0.8 / 0.6667 = 1.2. Aberrations are four rise and four fall values:
    // three percentages of the amplitude and a settling time. Cycles are period and frequency,
    // then count, width and duty cycle for positive and for negative pulses.
    std::vector<double> transitions4to9, aberrations, cycles;
    // Record 15 is the settling point. In the overshoot record the signal goes from 0.95 at t = 4
    // to 1 at t = 5 and enters the 2 % band at 0.98, so x = 4.6; less the 50 % crossing at 2.4167
    // that gives the settling time 2.1833. The clock rows with windows [0, 23] and [5, 17] expect
    // identical records, so xLim narrows the counts but not these lines.
    std::vector<double> lines[5][2];  // records 11 to 15: xData, yData
};

// Outputs computed by the rules step by step; where the figures are stated
// for these records (the overshoot record's extremes and settling point, the
// three-transition regions, the clock's transition and cycle readouts in the
// full window, in [5, 17] and cut after 22 samples) they are those figures.
const Expected kCases[] = {
        {"overshoot, seek 2", {0, -0.1, 0, 1.2, 0.95, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, {0, 9},
         {1, 0.6666666666666665, 1.2000000000000004, 0, kNaN, kNaN},
         {10, 19.999999999999996, 5.000000000000004, 2.183333333333334, kNaN, kNaN, kNaN, kNaN},
         {kNaN, kNaN, 0, kNaN, kNaN, 0, kNaN, kNaN},
         {{{1}, {-0.1}}, {{2}, {0}}, {{4}, {0.95}}, {{3}, {1.2}}, {{4.6000000000000005}, {0.98}}}},
        {"overshoot cut after five samples", {0, -0.1, 0, 1.2, 0.95}, {0, 1, 2, 3, 4}, 2, {0, 4},
         {0, kNaN, kNaN, 0, kNaN, kNaN},
         {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
         {kNaN, kNaN, 0, kNaN, kNaN, 0, kNaN, kNaN},
         {{{}, {}}, {{}, {}}, {{}, {}}, {{}, {}}, {{}, {}}}},
        {"three transitions", {0, 0, 0.5, 1, 1, 0.5, 0, 0, 0.5, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, {0, 10},
         {1, 1.5999999999999999, 0.5000000000000001, 1, 1.5999999999999996, -0.5000000000000001},
         {0, 0, 0, 0.96, 0, 0, 0, 0.96},
         {kNaN, kNaN, 0, kNaN, kNaN, 0, kNaN, kNaN},
         {{{0, 0}, {0, 0}}, {{0, 3}, {0, 1}}, {{3, 6}, {1, 0}}, {{3, 6}, {1, 0}}, {{2.96, 5.96}, {0.98, 0.020000000000000018}}}},
        {"clock, full window", {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 1, {0, 23},
         {3, 0.7999999999999993, 1.000000000000001, 2, 0.8000000000000007, -0.9999999999999992},
         {0, 0, 0, 0.48000000000000026, 0, 0, 0, 0.4800000000000004},
         {8, 0.125, 2, 4, 50, 2, 4, 50},
         {{{1, 5, 9, 13, 17}, {0, 1, 0, 1, 0}}, {{1, 5, 9, 13, 17}, {0, 1, 0, 1, 0}}, {{4, 8, 12, 16, 20}, {1, 0, 1, 0, 1}}, {{4, 8, 12, 16, 20}, {1, 0, 1, 0, 1}}, {{3.98, 7.98, 11.98, 15.98, 19.98}, {0.98, 0.019999999999999574, 0.9800000000000004, 0.019999999999999574, 0.9800000000000004}}}},
        {"clock, window [5, 17]", {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 1, {5, 17},
         {1, 0.8000000000000007, 0.9999999999999992, 2, 0.8000000000000007, -0.9999999999999992},
         {0, 0, 0, 0.4800000000000004, 0, 0, 0, 0.4800000000000004},
         {8, 0.125, 0, kNaN, kNaN, 1, 4, 50},
         {{{1, 5, 9, 13, 17}, {0, 1, 0, 1, 0}}, {{1, 5, 9, 13, 17}, {0, 1, 0, 1, 0}}, {{4, 8, 12, 16, 20}, {1, 0, 1, 0, 1}}, {{4, 8, 12, 16, 20}, {1, 0, 1, 0, 1}}, {{3.98, 7.98, 11.98, 15.98, 19.98}, {0.98, 0.019999999999999574, 0.9800000000000004, 0.019999999999999574, 0.9800000000000004}}}},
        {"clock cut after 22 samples", {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 1, {0, 21},
         {2, 0.8000000000000003, 0.9999999999999998, 2, 0.8000000000000007, -0.9999999999999992},
         {0, 0, 0, 0.4800000000000002, 0, 0, 0, 0.4800000000000004},
         {8, 0.125, 2, 4, 50, 1, 4, 50},
         {{{1, 5, 9, 13}, {0, 1, 0, 1}}, {{1, 5, 9, 13}, {0, 1, 0, 1}}, {{4, 8, 12, 16}, {1, 0, 1, 0}}, {{4, 8, 12, 16}, {1, 0, 1, 0}}, {{3.98, 7.98, 11.98, 15.98}, {0.98, 0.019999999999999574, 0.9800000000000004, 0.019999999999999574}}}},
        {"clock with NaN samples in its states", {0, kNaN, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, kNaN, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 1, {0, 23},
         {3, 0.7999999999999993, 1.000000000000001, 2, 0.8000000000000007, -0.9999999999999992},
         {0, 0, 0, 0.48000000000000026, 0, 0, 0, 0.4800000000000004},
         {8, 0.125, 2, 4, 50, 2, 4, 50},
         {{{2, 5, 9, 14, 17}, {0, 1, 0, 1, 0}}, {{2, 5, 9, 14, 17}, {0, 1, 0, 1, 0}}, {{4, 8, 12, 16, 20}, {1, 0, 1, 0, 1}}, {{4, 8, 12, 16, 20}, {1, 0, 1, 0, 1}}, {{3.98, 7.98, 11.98, 15.98, 19.98}, {0.98, 0.019999999999999574, 0.9800000000000004, 0.019999999999999574, 0.9800000000000004}}}},
        {"clock with NaN instants", {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 2, 3, kNaN, 5, 6, 7, 8, 9, kNaN, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 1, {0, 23},
         {2, 0.7999999999999989, 1.0000000000000013, 2, 0.8000000000000007, -0.9999999999999992},
         {0, 0, 0, 0.4800000000000004, 0, 0, 0, 0.4800000000000004},
         {8, 0.125, 1, 4, 50, 2, 4, 50},
         {{{3, 5, 9, 13, 17}, {0, 1, 0, 1, 0}}, {{3, 5, 9, 13, 17}, {0, 1, 0, 1, 0}}, {{kNaN, 8, 12, 16, 20}, {1, 0, 1, 0, 1}}, {{kNaN, 8, 12, 16, 20}, {1, 0, 1, 0, 1}}, {{kNaN, 7.98, 11.98, 15.98, 19.98}, {kNaN, 0.019999999999999574, 0.9800000000000004, 0.019999999999999574, 0.9800000000000004}}}},
        {"clock, settling window past the end", {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, 5, {0, 23},
         {2, 0.8000000000000003, 0.9999999999999998, 2, 0.8000000000000007, -0.9999999999999992},
         {0, 0, 0, kNaN, 0, 0, 0, kNaN},
         {8, 0.125, 2, 4, 50, 1, 4, 50},
         {{{1, 5, 9, 13}, {0, 1, 0, 1}}, {{1, 5, 9, 13}, {0, 1, 0, 1}}, {{4, 8, 12, 16}, {1, 0, 1, 0}}, {{4, 8, 12, 16}, {1, 0, 1, 0}}, {{kNaN, kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN, kNaN}}}},
};

TEST_F(BilevelAberrationsTest, RecordsBitForBit) {
    for (const Expected& e : kCases) {
        SCOPED_TRACE(e.name);
        AberrationCall c;
        c.x = e.x;
        c.t = e.t;
        c.seek = e.seek;
        c.xLim = e.xLim;
        const Outputs o = run(c);
        // The first three entries follow from the state levels, which no table row changes, so
        // they are constant here and only entries 4 to 9 are stored.
        std::vector<double> transitions{1, 0, 1};
        transitions.insert(transitions.end(), e.transitions4to9.begin(), e.transitions4to9.end());
        EXPECT_TRUE(bitsEqual(transitions, o.transitions)) << "output 2";
        EXPECT_TRUE(bitsEqual(e.aberrations, o.aberrations)) << "output 3";
        EXPECT_TRUE(bitsEqual(e.cycles, o.cycles)) << "output 4";
        // The fatal form is needed because the loop below indexes up to element 14. A wrong count
        // ends the whole test, so later table rows are not run.
        ASSERT_EQ(o.lines.size(), 15u);
        for (int j = 0; j < 5; ++j) {
            const Line& line = o.lines[10 + j];
            // A row with no measurable transition stores empty lists, and then the expected shape
            // is 0 x 1, as in the overshoot record cut after five samples.
            const auto rows = static_cast<int32_t>(e.lines[j][0].size());
            EXPECT_EQ(line.xDims, (std::vector<int32_t>{rows, 1})) << "record " << 11 + j;
            EXPECT_EQ(line.yDims, (std::vector<int32_t>{rows, 1})) << "record " << 11 + j;
            EXPECT_TRUE(bitsEqual(e.lines[j][0], line.x)) << "record " << 11 + j << " xData";
            EXPECT_TRUE(bitsEqual(e.lines[j][1], line.y)) << "record " << 11 + j << " yData";
        }
    }
}

// Period 8 with half the time high: rises between samples 3-4, 11-12 and 19-20, falls between 7-8
// and 15-16. With unit spacing the 50 % crossings are 3.5, 7.5, 11.5, 15.5 and 19.5, which gives
// two positive and two negative pulses of width 4.
const std::vector<double> kClock{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};

// Gives 0, 1, ..., n - 1, so a sample's index is also its time.
std::vector<double> instants(size_t n) {
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i);
    return t;
}

AberrationCall clockCall() {
    AberrationCall c;
    c.x = kClock;
    // The count must equal the length of kClock, and the window below ends at the last instant,
    // 23.
    c.t = instants(24);
    c.xLim = {0, 23};
    return c;
}

TEST_F(BilevelAberrationsTest, SwitchesOffLeaveTheirOutputsNaN) {
    const std::vector<double> allNaN(8, kNaN);
    AberrationCall c = clockCall();
    c.aberrations = false;
    // Ten lines are enough only because aberrations are off; with them on, the same count is an
    // index error, as a later test shows.
    c.numMeasLines = 10;  // records 11 to 15 are not written
    Outputs o = run(c);
    EXPECT_TRUE(bitsEqual(allNaN, o.aberrations));
    EXPECT_TRUE(bitsEqual({8, 0.125, 2, 4, 50, 2, 4, 50}, o.cycles));
    c = clockCall();
    c.cycles = false;
    o = run(c);
    EXPECT_TRUE(bitsEqual(allNaN, o.cycles));
    // These are the figures of the full-window clock row, which shows that turning cycles off does
    // not disturb the aberrations. Each edge reaches its band 0.48 after the 50 % crossing, for
    // example 3.98 - 3.5.
    EXPECT_TRUE(bitsEqual({0, 0, 0, 0.48000000000000026, 0, 0, 0, 0.4800000000000004}, o.aberrations));
    // Without lines the records stay empty, however few there are.
    c = clockCall();
    c.lines = false;
    c.numMeasLines = 0;
    o = run(c);
    EXPECT_TRUE(o.lines.empty());
}

TEST_F(BilevelAberrationsTest, EmptyWindowCountsNoPulse) {
    AberrationCall c = clockCall();
    // The window lies wholly after the last instant, 23. The counts must then be 0 while
    // durations, widths, period and frequency are NaN, and the three level entries keep their
    // values.
    c.xLim = {100, 200};
    const Outputs o = run(c);
    EXPECT_TRUE(bitsEqual({1, 0, 1, 0, kNaN, kNaN, 0, kNaN, kNaN}, o.transitions));
    EXPECT_TRUE(bitsEqual({kNaN, kNaN, 0, kNaN, kNaN, 0, kNaN, kNaN}, o.cycles));
    EXPECT_TRUE(bitsEqual(std::vector<double>(8, kNaN), o.aberrations));
}

TEST_F(BilevelAberrationsTest, ZeroAmplitudeIsNoError) {
    // Both levels 0.5: every band and reference level is 0.5, the durations
    // are 0 and the percentages divide by 0.
    AberrationCall c = clockCall();
    c.stateLevels = {0.5, 0.5};
    const Outputs o = run(c);
    for (double v : o.aberrations) EXPECT_TRUE(std::isnan(v) || std::isinf(v)) << v;
    // Index 3 is the number of rises. The clock still steps across 0.5 three times, so the
    // transitions are found even though the amplitude is 0.
    EXPECT_EQ(o.transitions[3], 3);
}

TEST_F(BilevelAberrationsTest, TooFewMeasureLinesFailTheIndexCheck) {
    // 10 leaves no room for any aberration record, while 14 has room for records 11 to 14 and
    // lacks only the last one.
    for (double count : {10.0, 14.0}) {
        AberrationCall c = clockCall();
        c.numMeasLines = count;
        const host::ErrorReport report = callError("BilevelMetrics", c.args(), 5);
        EXPECT_EQ(report.identifier, host::id::IndexOutOfRange) << count;
    }
}

TEST_F(BilevelAberrationsTest, ABandSoWideThatNothingLiesOutsideFailsTheIndexCheck) {
    // A 60 % tolerance puts the last sample before the rise (0.45) in the
    // lower state and in the final band as well: no sample of the settling
    // range lies outside the band.
    AberrationCall c;
    c.x = {0.45, 1, 1, 1, 1, 1};
    c.t = instants(6);
    c.xLim = {0, 5};
    std::vector<ArrayPtr> args = c.args();
    // 60 % of the amplitude makes the lower band reach up to 0.6 and the upper band down to 0.4,
    // so 0.45 lies in both.
    args[4] = scalar(60);
    // The low reference level has to be above 0.45, otherwise the step from 0.45 to 1 would never
    // cross it; 47 % puts it at 0.47.
    args[5] = row({47, 50, 90});
    const host::ErrorReport report = callError("BilevelMetrics", args, 5);
    EXPECT_EQ(report.identifier, host::id::IndexOutOfRange);
}

}  // namespace
}  // namespace quillet::test
