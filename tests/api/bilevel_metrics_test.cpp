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

class ApiBilevelMetricsTest : public LeakCheckedTest {};

const std::vector<double> kPulse{0, 0, 1, 1, 1, 0, 0};

BilevelOptions knownLevels() {
    BilevelOptions o;
    o.stateLevels = std::array<double, 2>{0, 1};
    return o;
}

TEST_F(ApiBilevelMetricsTest, ReadoutsAndTransitions) {
    BilevelOptions o = knownLevels();
    o.lines = true;
    const BilevelResult r = bilevelMetrics(kPulse, o);  // t = 0, 1, 2, ...
    EXPECT_TRUE(bitsEqual({0, 1, 1, 1, 0.7999999999999998, 1.0000000000000002, 1, 0.8000000000000007,
                           -0.9999999999999992},
                          {r.lowerLevel, r.upperLevel, r.amplitude, static_cast<double>(r.risingCount), r.riseTime,
                           r.riseSlewRate, static_cast<double>(r.fallingCount), r.fallTime, r.fallSlewRate}));
    EXPECT_TRUE(bitsEqual({1, -1}, r.transitions.polarity));
    EXPECT_TRUE(bitsEqual({1.1, 4.9}, r.transitions.lowerCrossTimes));
    EXPECT_TRUE(bitsEqual({1.5, 4.5}, r.transitions.midCrossTimes));
    EXPECT_TRUE(bitsEqual({1.9, 4.1}, r.transitions.upperCrossTimes));
    EXPECT_NEAR(r.transitions.durations[0], 0.8, 1e-12);
    EXPECT_NEAR(r.transitions.slewRates[1], -1.0, 1e-12);
    ASSERT_EQ(r.lines.size(), 10u);
    EXPECT_EQ(r.lines[3].name, "mid_ref");
    EXPECT_TRUE(bitsEqual({0, 6}, r.lines[3].x));
    EXPECT_TRUE(bitsEqual({0.5, 0.5}, r.lines[3].y));
    EXPECT_EQ(r.lines[8].name, "mid_crossings");
    EXPECT_TRUE(bitsEqual({1.5, 4.5}, r.lines[8].x));
    const std::vector<BilevelReadout> readouts = bilevelReadouts(r);
    ASSERT_EQ(readouts.size(), 9u);
    EXPECT_EQ(std::string(readouts[4].name), "rise_time");
    EXPECT_EQ(std::string(readouts[4].unit), "t");
}

TEST_F(ApiBilevelMetricsTest, OptionsReachTheEntryPoint) {
    // Estimated levels [0.005, 0.995]; a sample interval scales every instant.
    const BilevelResult estimated = bilevelMetrics(kPulse, 0.5);
    EXPECT_TRUE(bitsEqual({0.005, 0.995}, {estimated.lowerLevel, estimated.upperLevel}));
    EXPECT_TRUE(bitsEqual({0.75, 2.25}, estimated.transitions.midCrossTimes));
    EXPECT_TRUE(estimated.lines.empty());

    BilevelOptions window = knownLevels();
    window.xLim = std::array<double, 2>{2, 6};
    const BilevelResult w = bilevelMetrics(kPulse, window);
    EXPECT_EQ(w.risingCount, 0);
    EXPECT_EQ(w.fallingCount, 1);
    EXPECT_TRUE(std::isnan(w.riseTime));

    BilevelOptions refs = knownLevels();
    refs.refLevels = {20, 50, 80};
    refs.tolerance = 5;
    const BilevelResult r = bilevelMetrics(kPulse, refs);
    EXPECT_TRUE(bitsEqual({1.2, 4.8}, r.transitions.lowerCrossTimes));

    // No transition: counts are 0, not NaN.
    const BilevelResult flat = bilevelMetrics({0.5, 0.5, 0.5}, knownLevels());
    EXPECT_EQ(flat.risingCount, 0);
    EXPECT_EQ(flat.fallingCount, 0);
    EXPECT_TRUE(flat.transitions.midCrossTimes.empty());
}

TEST_F(ApiBilevelMetricsTest, RefusedOptionsNameThemselves) {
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
    for (double dt : {0.0, -1.0, double(NAN), double(INFINITY)})
        EXPECT_EQ(key([&] { bilevelMetrics(kPulse, dt); }), "sample_interval") << dt;
    EXPECT_EQ(key([&] { bilevelMetrics(kPulse, std::vector<double>{0, 1, 2}); }), "t");
}

TEST_F(ApiBilevelMetricsTest, MeasurementErrorsThrowError) {
    try {
        bilevelMetrics({}, BilevelOptions{});
        ADD_FAILURE() << "an empty x with estimated levels succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.identifier(), "Vantor:toolbox:vek_min_or_max_varDimZero");
    }
}

}  // namespace
}  // namespace quillet::test
