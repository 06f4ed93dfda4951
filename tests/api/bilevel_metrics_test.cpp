// bilevelMetrics(): the options reach their arguments, the readouts their
// fields, and refused options name themselves.
#include <cmath>
#include <functional>
#include <string>

#include "quillet/options.h"
#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// Feeds bilevelMetrics() short hand-made records whose crossings can be worked out on paper, and
// compares scalar readouts, per-transition rows, drawn lines and named readouts with those
// figures. knownLevels() takes level estimation out of the picture, so an expected instant follows
// from linear interpolation between two samples. Most comparisons are bit for bit, and a tolerance
// is used where the input itself carries rounding. The refusal tests turn what a call throws into
// a key or a message, so that a whole list of bad options can be checked in one body.
class ApiBilevelMetricsTest : public LeakCheckedTest {};

// Rises between t = 1 and 2 and falls between t = 4 and 5, so with unit sample spacing the middle
// crossings are 1.5 and 4.5.
const std::vector<double> kPulse{0, 0, 1, 1, 1, 0, 0};

// With levels 0 and 1 a reference level of p percent lies at p / 100, so crossing instants can be
// read straight off the samples.
BilevelOptions knownLevels() {
    BilevelOptions o;
    o.stateLevels = std::array<double, 2>{0, 1};
    return o;
}

TEST_F(ApiBilevelMetricsTest, ReadoutsAndTransitions) {
    BilevelOptions o = knownLevels();
    o.lines = true;
    const BilevelResult r = bilevelMetrics(kPulse, o);  // t = 0, 1, 2, ...
    // The digits are the rounded results themselves: 1.9 - 1.1 gives 0.7999999999999998, and a
    // plain 0.8 would fail the bit comparison. The counts are cast to double to fit into the same
    // list.
    EXPECT_TRUE(bitsEqual({0, 1, 1, 1, 0.7999999999999998, 1.0000000000000002, 1, 0.8000000000000007,
                           -0.9999999999999992},
                          {r.lowerLevel, r.upperLevel, r.amplitude, static_cast<double>(r.risingCount), r.riseTime,
                           r.riseSlewRate, static_cast<double>(r.fallingCount), r.fallTime, r.fallSlewRate}));
    EXPECT_TRUE(bitsEqual({1, -1}, r.transitions.polarity));
    // Rows are named by level, not by order in time: the falling edge reaches the upper level at
    // 4.1 and the lower one last, at 4.9.
    EXPECT_TRUE(bitsEqual({1.1, 4.9}, r.transitions.lowerCrossTimes));
    EXPECT_TRUE(bitsEqual({1.5, 4.5}, r.transitions.midCrossTimes));
    EXPECT_TRUE(bitsEqual({1.9, 4.1}, r.transitions.upperCrossTimes));
    EXPECT_NEAR(r.transitions.durations[0], 0.8, 1e-12);
    EXPECT_NEAR(r.transitions.slewRates[1], -1.0, 1e-12);
    // Lines are looked up by index below, so their number and order are part of what is tested.
    // With aberrations off there are ten.
    ASSERT_EQ(r.lines.size(), 10u);
    EXPECT_EQ(r.lines[3].name, "mid_ref");
    // A reference line needs just its two end points, the first and last sample instants, both at
    // the level 0.5.
    EXPECT_TRUE(bitsEqual({0, 6}, r.lines[3].x));
    EXPECT_TRUE(bitsEqual({0.5, 0.5}, r.lines[3].y));
    EXPECT_EQ(r.lines[8].name, "mid_crossings");
    EXPECT_TRUE(bitsEqual({1.5, 4.5}, r.lines[8].x));
    // With both groups switched off the nine values compared above remain, in that order, which
    // puts rise_time at index 4.
    const std::vector<BilevelReadout> readouts = bilevelReadouts(r, false, false);
    ASSERT_EQ(readouts.size(), 9u);
    EXPECT_EQ(std::string(readouts[4].name), "rise_time");
    EXPECT_EQ(std::string(readouts[4].unit), "t");
}

// A single step taken between two samples at the same instant: both
// crossings fall on that instant, the duration is zero and the slew rate
// infinite. Each transition's values are the readouts of its direction bit
// for bit, the falling one's -Inf and +0 included.
TEST_F(ApiBilevelMetricsTest, AStepAtOneInstantKeepsItsSign) {
    struct Case {
        const char* name;
        std::vector<double> x;
        bool rising;
    };
    // Samples 1 and 2 share the instant 1, so the whole edge between them takes no time.
    const std::vector<double> t{0, 1, 1, 2};
    for (const Case& c : {Case{"rising", {0, 0, 1, 1}, true}, Case{"falling", {1, 1, 0, 0}, false}}) {
        SCOPED_TRACE(c.name);
        const BilevelResult r = bilevelMetrics(c.x, t, knownLevels());
        const double time = c.rising ? r.riseTime : r.fallTime;
        const double slewRate = c.rising ? r.riseSlewRate : r.fallSlewRate;
        // The level difference between the references is divided by a duration of 0, so the
        // direction survives in the sign of the infinity alone.
        EXPECT_TRUE(bitsEqual({0.0, c.rising ? INFINITY : -INFINITY}, {time, slewRate}));
        EXPECT_TRUE(bitsEqual({time}, r.transitions.durations));
        EXPECT_TRUE(bitsEqual({slewRate}, r.transitions.slewRates));
    }
}

TEST_F(ApiBilevelMetricsTest, OptionsReachTheEntryPoint) {
    // Estimated levels [0.005, 0.995]; a sample interval scales every instant.
    const BilevelResult estimated = bilevelMetrics(kPulse, 0.5);
    EXPECT_TRUE(bitsEqual({0.005, 0.995}, {estimated.lowerLevel, estimated.upperLevel}));
    // The middle of 0.005 and 0.995 is still 0.5, so the crossings stay at 1.5 and 4.5 samples;
    // times the interval 0.5 they are 0.75 and 2.25.
    EXPECT_TRUE(bitsEqual({0.75, 2.25}, estimated.transitions.midCrossTimes));
    EXPECT_TRUE(estimated.lines.empty());

    BilevelOptions window = knownLevels();
    // The rising edge crosses the middle at 1.5, before the window, and the falling one at 4.5,
    // inside it. The direction left without a transition reports count 0 and a NaN time.
    window.xLim = std::array<double, 2>{2, 6};
    const BilevelResult w = bilevelMetrics(kPulse, window);
    EXPECT_EQ(w.risingCount, 0);
    EXPECT_EQ(w.fallingCount, 1);
    EXPECT_TRUE(std::isnan(w.riseTime));

    BilevelOptions refs = knownLevels();
    refs.refLevels = {20, 50, 80};
    refs.tolerance = 5;
    const BilevelResult r = bilevelMetrics(kPulse, refs);
    // The lower reference is now 0.2, reached at 1 + 0.2 on the way up and at 4 + 0.8 on the way
    // down.
    EXPECT_TRUE(bitsEqual({1.2, 4.8}, r.transitions.lowerCrossTimes));

    // No transition: counts are 0, not NaN.
    const BilevelResult flat = bilevelMetrics({0.5, 0.5, 0.5}, knownLevels());
    // The record rests at 0.5 and never enters either state, so there is nothing to count.
    EXPECT_EQ(flat.risingCount, 0);
    EXPECT_EQ(flat.fallingCount, 0);
    EXPECT_TRUE(flat.transitions.midCrossTimes.empty());
}

// The ten-sample overshoot record (levels 0 and 1, seek 2) and its mirror:
// the readouts of output 3 under their names, and the per-transition
// percentages, formed from the extremes, equal to them bit for bit.
TEST_F(ApiBilevelMetricsTest, AberrationReadoutsByNameAndPerTransition) {
    BilevelOptions o = knownLevels();
    o.aberrations = true;
    o.lines = true;
    o.seekDuration = 2;
    // The edge runs from 0 at t = 2 to 1.2 at t = 3 and crosses 0.5 at about 2.4167. The dip to
    // -0.1 is the 10 % preshoot, the peak 1.2 the 20 % overshoot, and the drop to 0.95 the 5 %
    // undershoot.
    const std::vector<double> rising{0, -0.1, 0, 1.2, 0.95, 1, 1, 1, 1, 1};
    const BilevelResult r = bilevelMetrics(rising, o);
    EXPECT_TRUE(bitsEqual({10, 19.999999999999996, 5.000000000000004, 2.183333333333334},
                          {r.risePreshoot, r.riseOvershoot, r.riseUndershoot, r.riseSettlingTime}));
    EXPECT_TRUE(bitsEqual({10}, r.transitions.preshoots));
    EXPECT_TRUE(bitsEqual({19.999999999999996}, r.transitions.overshoots));
    EXPECT_TRUE(bitsEqual({5.000000000000004}, r.transitions.undershoots));
    EXPECT_TRUE(bitsEqual({2.183333333333334}, r.transitions.settlingTimes));
    // The record has no falling transition, so the fall readouts have nothing to report.
    EXPECT_TRUE(std::isnan(r.fallOvershoot) && std::isnan(r.fallSettlingTime));
    // Aberrations append five lines after the usual ten, at indices 10 to 14.
    ASSERT_EQ(r.lines.size(), 15u);
    EXPECT_EQ(r.lines[11].name, "preshoot_maxima");
    EXPECT_TRUE(bitsEqual({1}, r.lines[10].x));     // pre-shoot minimum at t = 1
    EXPECT_TRUE(bitsEqual({-0.1}, r.lines[10].y));
    EXPECT_EQ(r.lines[14].name, "settling_points");
    // From 0.95 at t = 4 to 1 at t = 5 the waveform reaches 0.98 after 0.6 of the interval. Taking
    // off the middle crossing, 4.6 - 2.4167 gives the settling time 2.1833 above.
    EXPECT_TRUE(bitsEqual({4.6000000000000005}, r.lines[14].x));
    EXPECT_TRUE(bitsEqual({0.98}, r.lines[14].y));

    // Falling: the bump above the upper level before it, the excursion below
    // the lower level after it (output 3 element 7) and the rise back above
    // it (element 6).
    std::vector<double> falling;
    // Mirroring about 0.5 swaps the two levels and turns the rise into a fall.
    for (double v : rising) falling.push_back(1 - v);
    const BilevelResult f = bilevelMetrics(falling, o);
    // The subtraction rounds: 1 - (-0.1) is 1.1, and 1.1 - 1 is slightly more than 0.1. The
    // percentages are therefore compared with a tolerance, while readout and row must still agree
    // exactly.
    EXPECT_NEAR(f.fallPreshoot, 10, 1e-12);
    EXPECT_NEAR(f.fallOvershoot, 20, 1e-12);
    EXPECT_NEAR(f.fallUndershoot, 5, 1e-12);
    EXPECT_TRUE(bitsEqual({f.fallPreshoot}, f.transitions.preshoots));
    EXPECT_TRUE(bitsEqual({f.fallOvershoot}, f.transitions.overshoots));
    EXPECT_TRUE(bitsEqual({f.fallUndershoot}, f.transitions.undershoots));
    EXPECT_TRUE(bitsEqual({f.fallSettlingTime}, f.transitions.settlingTimes));
    EXPECT_TRUE(std::isnan(f.riseOvershoot));

    // Cut after five samples: the window runs past the end, the transition
    // is left out of the readouts and has no per-transition aberrations.
    const BilevelResult cut = bilevelMetrics(std::vector<double>(rising.begin(), rising.begin() + 5), o);
    // The last sample is at t = 4, yet two time units after the middle crossing would already be
    // 4.42.
    EXPECT_EQ(cut.risingCount, 0);
    EXPECT_TRUE(std::isnan(cut.riseOvershoot));
    // The transition keeps its row, filled with NaN, so the aberration rows stay in step with the
    // other per-transition fields.
    ASSERT_EQ(cut.transitions.overshoots.size(), 1u);
    EXPECT_TRUE(std::isnan(cut.transitions.overshoots[0]));
    EXPECT_TRUE(cut.lines[12].x.empty());

    // Without aberrations: NaN readouts and rows, and only ten lines.
    o.aberrations = false;
    // The seek duration of 2 is still set; it does not switch the measurement on by itself.
    const BilevelResult off = bilevelMetrics(rising, o);
    EXPECT_TRUE(std::isnan(off.riseOvershoot));
    EXPECT_TRUE(std::isnan(off.transitions.overshoots[0]));
    EXPECT_EQ(off.lines.size(), 10u);
    EXPECT_EQ(bilevelReadouts(off, false, false).size(), 9u);
}

// The 24-sample clock: output 4 under its names; counts 0 when not asked for.
TEST_F(ApiBilevelMetricsTest, CycleReadoutsByName) {
    std::vector<double> clock;
    // Rises fall at 3.5, 11.5 and 19.5, falls at 7.5 and 15.5. The last high stretch has no
    // closing edge, so two positive pulses are counted, not three; the two low stretches between
    // edges make the negative pulses.
    for (int k = 0; k < 3; ++k) clock.insert(clock.end(), {0, 0, 0, 0, 1, 1, 1, 1});
    BilevelOptions o = knownLevels();
    o.cycles = true;
    const BilevelResult r = bilevelMetrics(clock, o);
    EXPECT_TRUE(bitsEqual({8, 0.125, 2, 4, 50, 2, 4, 50},
                          {r.period, r.frequency, static_cast<double>(r.positivePulseCount), r.positivePulseWidth,
                           r.positiveDutyCycle, static_cast<double>(r.negativePulseCount), r.negativePulseWidth,
                           r.negativeDutyCycle}));
    const std::vector<BilevelReadout> readouts = bilevelReadouts(r);
    // Called without flags, the list holds all groups, 9 basic, 8 aberration and 8 cycle readouts,
    // even though aberrations were not measured here.
    ASSERT_EQ(readouts.size(), 25u);
    EXPECT_EQ(std::string(readouts[9].name), "rise_preshoot");
    EXPECT_EQ(std::string(readouts[9].unit), "%");
    EXPECT_EQ(std::string(readouts[18].name), "frequency");
    EXPECT_EQ(std::string(readouts[18].unit), "1/t");
    EXPECT_EQ(std::string(readouts[19].unit), "");  // a count
    EXPECT_EQ(bilevelReadouts(r, false, true).size(), 17u);

    o.cycles = false;
    const BilevelResult off = bilevelMetrics(clock, o);
    EXPECT_EQ(off.positivePulseCount, 0);
    EXPECT_TRUE(std::isnan(off.period));
}

TEST_F(ApiBilevelMetricsTest, RefusedOptionsNameThemselves) {
    // Gives the key of the refused option, or a marker no option uses when the call succeeds. An
    // exception of another type is not caught and fails the test.
    const auto key = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const OptionError& e) {
            return e.key();
        }
        return "(accepted)";
    };
    BilevelOptions o;
    o.tolerance = NAN;
    EXPECT_EQ(key([&] { bilevelMetrics(kPulse, o); }), "tolerance");
    // Start again from defaults, or the option refused before could answer for the next one.
    o = {};
    o.tolerance = -1;
    EXPECT_EQ(key([&] { bilevelMetrics(kPulse, o); }), "tolerance");
    o = {};
    o.stateLevels = std::array<double, 2>{NAN, 1};
    EXPECT_EQ(key([&] { bilevelMetrics(kPulse, o); }), "state_levels");
    o = {};
    o.refLevels = {10, NAN, 90};
    EXPECT_EQ(key([&] { bilevelMetrics(kPulse, o); }), "ref_levels");
    o = {};
    o.xLim = std::array<double, 2>{0, NAN};
    EXPECT_EQ(key([&] { bilevelMetrics(kPulse, o); }), "x_lim");
    o = {};
    o.seekDuration = -0.5;
    EXPECT_EQ(key([&] { bilevelMetrics(kPulse, o); }), "seek_duration");
    // An interval must be finite and above zero, so the zero, the negative and both non-finite
    // values are refused alike.
    for (double dt : {0.0, -1.0, double(NAN), double(INFINITY)})
        EXPECT_EQ(key([&] { bilevelMetrics(kPulse, dt); }), "sample_interval") << dt;
    // Three instants cannot date the seven samples of kPulse.
    EXPECT_EQ(key([&] { bilevelMetrics(kPulse, std::vector<double>{0, 1, 2}); }), "t");
}

// What a refused call threw: "option" (OptionError), "sample" (SampleError,
// with the sample's index) or "error" (Error), and its message.
struct Refusal {
    std::string kind;
    // Holds what() for the first two kinds but the identifier for a plain Error.
    std::string message;
    // Stays 0 for refusals that point at no sample, so their cases can leave it out.
    std::size_t index = 0;
};

// Handlers are tried in order, so Error stands last and receives what the two specific ones did
// not take.
Refusal refusalOf(const std::vector<double>& x, const BilevelOptions& o) {
    try {
        bilevelMetrics(x, o);
    } catch (const OptionError& e) {
        return {"option", e.what()};
    } catch (const SampleError& e) {
        // Rebuilding the message with the name x and the index must give the very text thrown.
        // EXPECT lets the refusal still be returned if it does not.
        EXPECT_EQ(e.messageFor("x[" + std::to_string(e.index()) + "]"), e.what());
        return {"sample", e.what(), e.index()};
    } catch (const Error& e) {
        return {"error", e.identifier()};
    }
    return {"(accepted)", ""};
}

struct RefusalCase {
    const char* what;
    std::vector<double> x;
    // Applied to default options, not to knownLevels(), so a case that needs fixed levels sets
    // them itself.
    std::function<void(BilevelOptions&)> set;
    Refusal expected;
};

// Options by their C++ names; a sample by its 0-based index in x.
TEST_F(ApiBilevelMetricsTest, RefusalsNameTheOptionOrTheSample) {
    const std::string atMiddle =
        ", where the waveform crosses the middle reference level 0.5: its crossing instants cannot be measured";
    const std::vector<RefusalCase> cases{
        {"reference levels out of order", kPulse, [](BilevelOptions& o) { o.refLevels = {90, 50, 10}; },
         {"option", "refLevels must increase: 90, 50, 10"}},
        {"equal reference levels", kPulse, [](BilevelOptions& o) { o.refLevels = {10, 10, 90}; },
         {"option", "refLevels must increase: 10, 10, 90"}},
        {"state levels reversed", kPulse, [](BilevelOptions& o) { o.stateLevels = std::array<double, 2>{3.3, 0}; },
         {"option", "stateLevels must increase: 3.3, 0"}},
        {"equal state levels", kPulse, [](BilevelOptions& o) { o.stateLevels = std::array<double, 2>{1, 1}; },
         {"option", "stateLevels must increase: 1, 1"}},
        {"window reversed", kPulse, [](BilevelOptions& o) { o.xLim = std::array<double, 2>{5e-7, 1e-7}; },
         {"option", "xLim must not decrease: 5e-07, 1e-07"}},
        {"no sample to estimate the levels from", {}, [](BilevelOptions&) {},
         {"option", "x must hold at least one sample when the state levels are estimated"}},
        {"NaN where the edge crosses the middle", {0, 0, NAN, 1, 1},
         [](BilevelOptions& o) { o.stateLevels = std::array<double, 2>{0, 1}; },
         {"sample", "x[2] is NaN inside the rising transition between t = 1 and t = 3" + atMiddle, 2}},
        {"state bands past the lower reference level", {0.12, 0.12, 1, 1},
         [](BilevelOptions& o) {
             o.stateLevels = std::array<double, 2>{0, 1};
             // A 15 % band reaches up to 0.15, so the samples at 0.12 count as lower state
             // although they are already above the 10 % reference at 0.1.
             o.tolerance = 15;
         },
         {"sample",
          "x[1] = 0.12, the last sample in the lower state before the rising transition between t = 1 and t = 2, "
          "already lies past the lower reference level 0.1 (10 %): the state bands (tolerance 15 %) reach beyond it",
          1}},
    };
    for (const RefusalCase& c : cases) {
        BilevelOptions o;
        c.set(o);
        const Refusal r = refusalOf(c.x, o);
        EXPECT_EQ(r.kind, c.expected.kind) << c.what;
        EXPECT_EQ(r.message, c.expected.message) << c.what;
        EXPECT_EQ(r.index, c.expected.index) << c.what;
    }
}

// Reversed ranges are refused by the function by meaning only: the entry
// point keeps taking them (a reversed window selects no transition).
TEST_F(ApiBilevelMetricsTest, TheEntryPointKeepsReversedRanges) {
    const std::vector<double> t{0, 1, 2, 3, 4, 5, 6};
    // The arguments go by position here; the reversed window is row({6.0, 0.0}), and two outputs
    // are requested.
    const std::vector<Value> r = quillet::call("BilevelMetrics",
                                      {kPulse, t, false, quillet::row({0.0, 1.0}), 2.0,
                                       quillet::row({10.0, 50.0, 90.0}), 0.0, quillet::row({6.0, 0.0}), false, false,
                                       false, 0.0},
                                      2);
    // Elements 3 and 6 are the rising and falling counts, as in the readout order above. The pulse
    // has one edge of each kind, so two zeros show that the window selected neither.
    EXPECT_TRUE(bitsEqual({0, 0}, {r[1].numbers[3], r[1].numbers[6]}));
}

}  // namespace
}  // namespace quillet::test
