// skew(): the delay from each edge of one channel to the nearest of another,
// on clocks with linear edges four samples wide (crossings interpolated
// exactly), and the refusals naming the channel.
#include <cmath>
#include <functional>
#include <string>

#include "quillet/options.h"
#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiSkewTest : public LeakCheckedTest {};

// `cycles` periods of 100 samples, high 50, the rising middle crossings at
// 20.25 + shift + 100 k, scaled to `high` volts, t = 0, 1, 2, ...
std::vector<double> clockOf(std::size_t cycles, double shift, double high = 1) {
    std::vector<double> x(100 * cycles + 10);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double at = static_cast<double>(i) - 20.25 - shift;
        const double phase = at - 100 * std::floor(at / 100);  // 0 ... 100
        const double up = std::clamp(phase / 4 + 0.5, 0.0, 1.0);
        const double down = std::clamp((50 - phase) / 4 + 0.5, 0.0, 1.0);
        const double wrapped = std::clamp((phase - 100) / 4 + 0.5, 0.0, 1.0);
        x[i] = high * std::max(std::min(up, down), wrapped);
        if (at < -2) x[i] = 0;
    }
    return x;
}

SkewOptions bothKnown(double high2 = 1) {
    SkewOptions o;
    o.first.stateLevels = std::array<double, 2>{0, 1};
    o.second.stateLevels = std::array<double, 2>{0, high2};
    return o;
}

TEST_F(ApiSkewTest, KnownDelayAndPhase) {
    const std::vector<double> first = clockOf(50, 0);
    const SkewResult r = skew(first, clockOf(50, 0.3), bothKnown());
    ASSERT_EQ(r.delays.size(), 50u);
    EXPECT_NEAR(r.delay.mean, 0.3, 0.01);  // within 1 % of a sample interval
    EXPECT_NEAR(r.delay.mean, 0.3, 1e-9);  // linear edges: exactly
    EXPECT_NEAR(r.delay.std, 0, 1e-9);
    EXPECT_EQ(r.delay.count, 50);
    EXPECT_NEAR(r.period, 100, 1e-9);
    EXPECT_NEAR(r.phase, 0.3 / 100 * 360, 1e-9);
    EXPECT_NEAR(r.secondEdgeTimes[3] - r.firstEdgeTimes[3], 0.3, 1e-9);

    // A second channel of 3.3 V timed at its 40 % level: 0.4 samples earlier
    // on an edge 4 samples wide.
    SkewOptions levels = bothKnown(3.3);
    levels.second.refLevels = {10, 40, 90};
    EXPECT_NEAR(skew(first, clockOf(50, 0.3, 3.3), levels).delay.mean, -0.1, 1e-9);

    // The first channel's rising edges to the second's falling ones, 50.3
    // samples later or 49.7 earlier: the nearest is the earlier.
    SkewOptions falling = bothKnown();
    falling.secondEdges = EdgeChoice::Falling;
    const SkewResult f = skew(first, clockOf(50, 0.3), falling);
    EXPECT_NEAR(f.delay.max, 50.3, 1e-9);  // the first edge has no earlier falling one
    EXPECT_NEAR(f.delays[5], -49.7, 1e-9);

    // The window chooses the first channel's edges.
    SkewOptions window = bothKnown();
    window.first.xLim = std::array<double, 2>{1000, 2000};
    EXPECT_EQ(skew(first, clockOf(50, 0.3), window).delays.size(), 10u);
}

TEST_F(ApiSkewTest, NoEdgeOnTheSecondChannel) {
    const SkewResult r = skew(clockOf(5, 0), std::vector<double>(510, 0.0), bothKnown());
    EXPECT_TRUE(r.delays.empty());
    EXPECT_EQ(r.delay.count, 0);
    EXPECT_TRUE(std::isnan(r.phase));
}

TEST_F(ApiSkewTest, RefusalsNameTheChannel) {
    const std::vector<double> x = clockOf(3, 0);
    const auto refusal = [&x](const std::vector<double>& x2, const std::function<void(SkewOptions&)>& set) {
        SkewOptions o = bothKnown();
        set(o);
        try {
            skew(x, x2, o);
        } catch (const OptionError& e) {
            return e.key() + ": " + e.what();
        } catch (const SampleError& e) {
            return e.samples() + ": " + e.what();
        }
        return std::string("(accepted)");
    };
    EXPECT_EQ(refusal({0, 1}, [](SkewOptions&) {}), "x2: x2 must have as many elements as x1 (x2 has 2 elements but x1 has 310)");
    EXPECT_EQ(refusal(x, [](SkewOptions& o) { o.second.refLevels = {90, 50, 10}; }),
              "second_ref_levels: secondRefLevels must increase: 90, 50, 10");
    EXPECT_EQ(refusal(x, [](SkewOptions& o) { o.first.tolerance = -1; }).substr(0, 10), "tolerance:");
    std::vector<double> gap = x;
    gap[21] = NAN;  // where the first rising edge crosses its middle
    EXPECT_EQ(refusal(gap, [](SkewOptions&) {}).substr(0, 16), "x2: x2[21] is Na");
}

}  // namespace
}  // namespace quillet::test
