// jitter(): known answers on clocks whose edges are linear and at least four
// samples wide, so that each middle crossing is interpolated exactly.
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "quillet/options.h"
#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiJitterTest : public LeakCheckedTest {};

constexpr double kPi = 3.14159265358979323846;

// Levels 0 and 1, t = 0, 1, 2, ...: a pulse from each rising[k] to
// falling[k], with linear edges `width` samples wide.
std::vector<double> clockOf(const std::vector<double>& rising, const std::vector<double>& falling, double width = 4) {
    std::vector<double> x(static_cast<std::size_t>(falling.back() + 2 * width), 0.0);
    for (std::size_t k = 0; k < rising.size(); ++k) {
        const auto first = static_cast<std::size_t>(std::ceil(rising[k] - width / 2));
        const auto last = static_cast<std::size_t>(std::floor(falling[k] + width / 2));
        for (std::size_t i = first; i <= last; ++i) {
            const double up = std::clamp((static_cast<double>(i) - rising[k]) / width + 0.5, 0.0, 1.0);
            const double down = std::clamp((falling[k] - static_cast<double>(i)) / width + 0.5, 0.0, 1.0);
            x[i] = std::min(up, down);
        }
    }
    return x;
}

// A clock of `count` cycles of 100 samples, high for `high` of them; the
// edges of cycle k are moved by offset(k) (rising) and offset(k) + the
// falling edge's own (falling).
struct Edges {
    std::vector<double> rising, falling;
};
Edges edgesOf(std::size_t count, double high, const std::function<double(std::size_t)>& risingOffset,
              const std::function<double(std::size_t)>& fallingOffset) {
    Edges e;
    for (std::size_t k = 0; k < count; ++k) {
        const double start = 20.25 + 100.0 * static_cast<double>(k);
        e.rising.push_back(start + risingOffset(k));
        e.falling.push_back(start + high + fallingOffset(k));
    }
    return e;
}

JitterOptions knownLevels() {
    JitterOptions o;
    o.levels.stateLevels = std::array<double, 2>{0, 1};
    return o;
}

const JitterFigures& figuresOf(const JitterResult& r, const std::string& name) {
    for (const JitterFigure& f : r.figures)
        if (f.name == name) return f.figures;
    throw std::out_of_range(name);
}

// Independent Gaussian edge jitter of sigma = 1 % of the period: rms TIE
// sigma, rms period jitter sqrt(2) sigma, rms cycle-to-cycle jitter
// sqrt(6) sigma, every N-period jitter sqrt(2) sigma. 4000 edges give each
// estimate to about 1.1 % (one standard error); the full 1e5-edge figure
// is bench_jitter's.
TEST_F(ApiJitterTest, WhiteGaussianEdgeJitter) {
    std::mt19937_64 random(2414);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> risingJitter(4000), fallingJitter(4000);
    for (double& v : risingJitter) v = normal(random);
    for (double& v : fallingJitter) v = normal(random);
    const Edges e = edgesOf(
        4000, 50, [&](std::size_t k) { return risingJitter[k]; }, [&](std::size_t k) { return fallingJitter[k]; });
    const JitterResult r = jitter(clockOf(e.rising, e.falling), knownLevels());
    ASSERT_EQ(r.edgeTimes.size(), 4000u);
    EXPECT_EQ(r.tie.size(), 4000u);
    EXPECT_EQ(r.periodJitter.size(), 3999u);
    EXPECT_EQ(r.cycleToCycle.size(), 3998u);
    EXPECT_NEAR(r.idealPeriod, 100, 0.01);
    EXPECT_NEAR(figuresOf(r, "tie").rms, 1.0, 0.04);
    EXPECT_NEAR(figuresOf(r, "period").rms, std::sqrt(2.0), 0.04 * std::sqrt(2.0));
    EXPECT_NEAR(figuresOf(r, "cycle_to_cycle").rms, std::sqrt(6.0), 0.04 * std::sqrt(6.0));
    EXPECT_NEAR(figuresOf(r, "cycle_to_cycle").rms / figuresOf(r, "period").rms, std::sqrt(3.0), 0.04);
    for (const char* n : {"n_period_2", "n_period_10", "n_period_50"})
        EXPECT_NEAR(figuresOf(r, n).rms, std::sqrt(2.0), 0.05 * std::sqrt(2.0)) << n;
    EXPECT_EQ(r.figures.size(), 3u + 49u);
    EXPECT_EQ(r.figures.back().name, "n_period_50");
    EXPECT_EQ(figuresOf(r, "n_period_50").count, 4000 - 50);
    // The figures of the series given back.
    const JitterFigures& tie = figuresOf(r, "tie");
    EXPECT_EQ(tie.count, 4000);
    EXPECT_NEAR(tie.mean, 0, 1e-9);
    EXPECT_TRUE(bitsEqual({tie.max - tie.min}, {tie.peakToPeak}));
}

// A sinusoidal TIE of amplitude A: peak-to-peak 2 A, against the nominal
// clock that made it and, nearly, against the fitted line (which tilts by
// about 6 A cot(pi / M) / n^2 per edge for M edges per cycle of the wander
// over n edges: here 0.4 % of 2 A over the record).
TEST_F(ApiJitterTest, SinusoidalTie) {
    const double a = 3.0;
    const auto wander = [a](std::size_t k) { return a * std::sin(2 * kPi * static_cast<double>(k) / 8.0); };
    const Edges e = edgesOf(2000, 50, wander, wander);
    const std::vector<double> x = clockOf(e.rising, e.falling);
    const JitterResult fitted = jitter(x, knownLevels());
    EXPECT_NEAR(figuresOf(fitted, "tie").peakToPeak, 2 * a, 0.01 * 2 * a);
    EXPECT_NEAR(figuresOf(fitted, "tie").rms, a / std::sqrt(2.0), 0.01 * a);

    JitterOptions nominal = knownLevels();
    nominal.nominalFrequency = 0.01;
    nominal.nominalPhase = 20.25;
    const JitterResult given = jitter(x, nominal);
    EXPECT_TRUE(bitsEqual({100, 20.25}, {given.idealPeriod, given.idealPhase}));
    for (std::size_t k = 0; k < given.tie.size(); ++k) ASSERT_NEAR(given.tie[k], wander(k), 1e-9) << k;
    // Without the phase: the one that makes the mean TIE 0.
    nominal.nominalPhase.reset();
    EXPECT_NEAR(figuresOf(jitter(x, nominal), "tie").mean, 0, 1e-12);
}

// Both edges, duty-cycle distortion of a 60 % clock, falling edges only.
TEST_F(ApiJitterTest, EdgesAndDutyCycleDistortion) {
    const auto none = [](std::size_t) { return 0.0; };
    const auto late = [](std::size_t k) { return k % 2 == 0 ? 0.5 : -0.5; };
    const Edges steady = edgesOf(20, 60, none, none);
    const JitterResult rising = jitter(clockOf(steady.rising, steady.falling), knownLevels());
    EXPECT_NEAR(rising.dutyCycleDistortion, 10, 1e-9);
    EXPECT_NEAR(rising.dutyCycleDistortionPercent, 10, 1e-9);
    EXPECT_NEAR(figuresOf(rising, "tie").peakToPeak, 0, 1e-9);

    // Falling edges alternately half a sample late and early.
    const Edges e = edgesOf(21, 60, none, late);
    const std::vector<double> x = clockOf(e.rising, e.falling);
    JitterOptions o = knownLevels();
    o.edges = EdgeChoice::Falling;
    const JitterResult falling = jitter(x, o);
    EXPECT_TRUE(bitsEqual(std::vector<double>(21, -1), falling.polarity));
    EXPECT_NEAR(figuresOf(falling, "period").peakToPeak, 2, 1e-9);      // 99 and 101
    EXPECT_NEAR(figuresOf(falling, "cycle_to_cycle").max, 2, 1e-9);

    o.edges = EdgeChoice::Both;
    const JitterResult both = jitter(x, o);
    EXPECT_EQ(both.edgeTimes.size(), 42u);
    EXPECT_EQ(both.periodJitter.size(), 40u);  // rising to rising, falling to falling
    EXPECT_NEAR(both.meanPeriod, 100, 1e-9);
    EXPECT_NEAR(both.idealPeriod, 100, 0.5);

    // The window chooses the edges; fewer than two leave NaN figures.
    o.levels.xLim = std::array<double, 2>{0, 50};
    const JitterResult one = jitter(x, o);
    EXPECT_EQ(one.edgeTimes.size(), 1u);
    EXPECT_EQ(figuresOf(one, "period").count, 0);
    EXPECT_TRUE(std::isnan(figuresOf(one, "tie").rms));
}

TEST_F(ApiJitterTest, RefusedOptionsNameThemselves) {
    const std::vector<double> x = clockOf({10}, {60});
    const auto key = [&x](const std::function<void(JitterOptions&)>& set) -> std::string {
        JitterOptions o;
        set(o);
        try {
            jitter(x, o);
        } catch (const OptionError& e) {
            return e.key() + ": " + e.what();
        }
        return "(accepted)";
    };
    EXPECT_EQ(key([](JitterOptions& o) { o.nominalFrequency = 0; }),
              "nominal_frequency: nominalFrequency must be a positive finite number, not 0");
    EXPECT_EQ(key([](JitterOptions& o) { o.nominalPhase = 1; }),
              "nominal_phase: nominalPhase must come with a nominal frequency");
    EXPECT_EQ(key([](JitterOptions& o) { o.maxN = 0; }), "max_n: maxN must be at least 1, not 0");
    EXPECT_EQ(key([](JitterOptions& o) { o.levels.tolerance = -1; }).substr(0, 10), "tolerance:");
}

}  // namespace
}  // namespace quillet::test
