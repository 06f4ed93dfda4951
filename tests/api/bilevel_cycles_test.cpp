// bilevelMetrics(): the per-cycle rows and the statistics of each mean
// readout, over the transitions and cycles the readouts count.
#include <algorithm>
#include <cmath>
#include <string>

#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiBilevelCyclesTest : public LeakCheckedTest {};

// Levels 0 and 1 with linear edges `width` samples wide whose middle
// crossings lie at `edges` (rising first, then alternating), t = 0, 1, ...
std::vector<double> clockWithEdges(const std::vector<double>& edges, std::size_t n, double width = 4) {
    std::vector<double> x(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const double ramp = std::clamp((static_cast<double>(i) - edges[k]) / width + 0.5, 0.0, 1.0);
            x[i] += k % 2 == 0 ? ramp : -ramp;
        }
    return x;
}

BilevelOptions levelsAndCycles() {
    BilevelOptions o;
    o.stateLevels = std::array<double, 2>{0, 1};
    o.cycles = true;
    return o;
}

const BilevelStatistic& statisticOf(const BilevelResult& r, const std::string& name) {
    for (const BilevelStatistic& s : r.statistics)
        if (s.name == name) return s;
    throw std::out_of_range(name);
}

// Edges at 10.5, 40.5, 110.5, 150.5, 230.5: widths 30, 40 and 70, 80,
// periods 100 and 120. A cycle starts at every second crossing; each pulse's
// duty cycle runs to the next crossing of its own direction.
TEST_F(ApiBilevelCyclesTest, RowsFromTheMiddleCrossings) {
    const std::vector<double> x = clockWithEdges({10.5, 40.5, 110.5, 150.5, 230.5}, 260);
    const BilevelResult r = bilevelMetrics(x, levelsAndCycles());
    const BilevelCycles& c = r.cycles;
    EXPECT_TRUE(bitsEqual({1, 1}, c.polarity));
    EXPECT_TRUE(bitsEqual({10.5, 110.5}, c.startTimes));
    EXPECT_TRUE(bitsEqual({100, 120}, c.periods));
    EXPECT_TRUE(bitsEqual({30, 40}, c.positivePulseWidths));
    EXPECT_TRUE(bitsEqual({70, 80}, c.negativePulseWidths));
    EXPECT_TRUE(bitsEqual({30, 40.0 / 120 * 100}, c.positiveDutyCycles));
    EXPECT_TRUE(bitsEqual({70 / 110.0 * 100, NAN}, c.negativeDutyCycles));

    // From x_lim = [30, 260] the first counted crossing falls: cycles start
    // falling, and the positive pulse of each is its second.
    BilevelOptions late = levelsAndCycles();
    late.xLim = std::array<double, 2>{30, 260};
    const BilevelCycles f = bilevelMetrics(x, late).cycles;
    EXPECT_TRUE(bitsEqual({-1, -1}, f.polarity));
    EXPECT_TRUE(bitsEqual({40.5, 150.5}, f.startTimes));
    EXPECT_TRUE(bitsEqual({110, NAN}, f.periods));
    EXPECT_TRUE(bitsEqual({40, NAN}, f.positivePulseWidths));
    EXPECT_TRUE(bitsEqual({70, 80}, f.negativePulseWidths));
    EXPECT_TRUE(bitsEqual({40.0 / 120 * 100, NAN}, f.positiveDutyCycles));
    EXPECT_TRUE(bitsEqual({70 / 110.0 * 100, NAN}, f.negativeDutyCycles));

    // Without cycles, no rows and no cycle statistics.
    BilevelOptions off = levelsAndCycles();
    off.cycles = false;
    const BilevelResult o = bilevelMetrics(x, off);
    EXPECT_TRUE(o.cycles.startTimes.empty());
    EXPECT_EQ(o.statistics.size(), 4u);
}

// A clock whose edges wander (seeded), cut mid-edge at its end, with
// ringing so that aberrations are measured.
std::vector<double> wanderingClock() {
    std::vector<double> edges;
    double at = 20.25;
    for (int k = 0; k < 40; ++k) {
        edges.push_back(at);
        at += 50 + 7 * std::sin(1.7 * k) + 3 * std::cos(0.3 * k * k);
    }
    std::vector<double> x = clockWithEdges(edges, static_cast<std::size_t>(edges.back() + 1));
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += 0.03 * std::sin(0.9 * static_cast<double>(i));
    return x;
}

struct WindowCase {
    const char* what;
    std::optional<std::array<double, 2>> xLim;
    bool aberrations;
    std::size_t cut;  // samples left out at the end
};

// For one record the mean of each statistic is its readout bit for bit, and
// the count that of the readout's transitions or pulses.
TEST_F(ApiBilevelCyclesTest, MeansAreTheReadouts) {
    const std::vector<double> clock = wanderingClock();
    const std::vector<WindowCase> cases{
        {"whole record", std::nullopt, false, 0},
        {"window from a falling edge", std::array<double, 2>{60, 900}, false, 0},
        {"window of one edge", std::array<double, 2>{300, 330}, false, 0},
        {"aberrations", std::nullopt, true, 0},
        {"aberrations, last window cut", std::nullopt, true, 8},
        {"aberrations in a window", std::array<double, 2>{100, 1500}, true, 0},
    };
    for (const WindowCase& c : cases) {
        BilevelOptions o = levelsAndCycles();
        o.xLim = c.xLim;
        o.aberrations = c.aberrations;
        o.seekDuration = 20;
        const std::vector<double> x(clock.begin(), clock.end() - static_cast<std::ptrdiff_t>(c.cut));
        const BilevelResult r = bilevelMetrics(x, o);
        const std::vector<BilevelReadout> readouts = bilevelReadouts(r, c.aberrations, true);
        ASSERT_EQ(r.statistics.size(), c.aberrations ? 18u : 10u) << c.what;
        for (const BilevelStatistic& s : r.statistics) {
            const auto readout = std::find_if(readouts.begin(), readouts.end(),
                                              [&](const BilevelReadout& b) { return std::string(b.name) == s.name; });
            ASSERT_NE(readout, readouts.end()) << s.name;
            if (std::string(s.name) == "frequency") continue;
            EXPECT_TRUE(sameBits(readout->value, s.statistics.mean)) << c.what << ": " << s.name;
            if (s.statistics.count == 0) continue;
            EXPECT_LE(s.statistics.min, s.statistics.mean) << c.what << ": " << s.name;
            EXPECT_GE(s.statistics.max, s.statistics.mean) << c.what << ": " << s.name;
        }
        EXPECT_EQ(statisticOf(r, "rise_time").statistics.count, r.risingCount) << c.what;
        EXPECT_EQ(statisticOf(r, "fall_slew_rate").statistics.count, r.fallingCount) << c.what;
        EXPECT_EQ(statisticOf(r, "positive_pulse_width").statistics.count, r.positivePulseCount) << c.what;
        EXPECT_EQ(statisticOf(r, "negative_pulse_width").statistics.count, r.negativePulseCount) << c.what;
    }
}

// The spread itself, on the edges above: periods 100 and 120.
TEST_F(ApiBilevelCyclesTest, SpreadOfTheCycles) {
    const std::vector<double> x = clockWithEdges({10.5, 40.5, 110.5, 150.5, 230.5}, 260);
    const BilevelResult r = bilevelMetrics(x, levelsAndCycles());
    const ReadoutStatistics period = statisticOf(r, "period").statistics;
    EXPECT_EQ(period.count, 2);
    EXPECT_TRUE(bitsEqual({110, std::sqrt(200.0), 100, 120}, {period.mean, period.std, period.min, period.max}));
    const ReadoutStatistics frequency = statisticOf(r, "frequency").statistics;
    EXPECT_TRUE(bitsEqual({(1 / 100.0 + 1 / 120.0) / 2, 1 / 120.0, 1 / 100.0},
                          {frequency.mean, frequency.min, frequency.max}));
    EXPECT_EQ(std::string(statisticOf(r, "frequency").unit), "1/t");
    // One negative duty cycle: no standard deviation.
    const ReadoutStatistics duty = statisticOf(r, "negative_duty_cycle").statistics;
    EXPECT_EQ(duty.count, 1);
    EXPECT_TRUE(std::isnan(duty.std));
}

// NaN values are left out of every field; combining two records' statistics
// gives those of their values together.
TEST_F(ApiBilevelCyclesTest, StatisticsLeaveOutNaNAndCombine) {
    const std::vector<double> a{3, NAN, 1, 8};
    const std::vector<double> b{NAN, -2, 5.5};
    const ReadoutStatistics sa = readoutStatistics(a.data(), a.size());
    EXPECT_EQ(sa.count, 3);
    EXPECT_TRUE(bitsEqual({4, std::sqrt(13.0), 1, 8}, {sa.mean, sa.std, sa.min, sa.max}));
    const ReadoutStatistics none = readoutStatistics(nullptr, 0);
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(std::isnan(none.mean) && std::isnan(none.min));

    const std::vector<double> all{3, 1, 8, -2, 5.5};
    const ReadoutStatistics whole = readoutStatistics(all.data(), all.size());
    const ReadoutStatistics merged = combined(sa, readoutStatistics(b.data(), b.size()));
    EXPECT_EQ(merged.count, 5);
    EXPECT_NEAR(merged.mean, whole.mean, 1e-15);
    EXPECT_NEAR(merged.std, whole.std, 1e-14);
    EXPECT_TRUE(bitsEqual({-2, 8}, {merged.min, merged.max}));
    // Nothing combined with something is that something; one value has no spread.
    EXPECT_TRUE(bitsEqual({4, std::sqrt(13.0)}, {combined(none, sa).mean, combined(sa, none).std}));
    const double one = 7;
    EXPECT_TRUE(std::isnan(readoutStatistics(&one, 1).std));
}

}  // namespace
}  // namespace quillet::test
