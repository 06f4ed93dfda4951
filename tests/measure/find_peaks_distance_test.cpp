// The distance step of FindPeaks run by itself against a plain statement of
// it: the peaks sorted by height (stable), each one unmarked at its turn
// marking every peak within its bounds, the marked ones removed. Tables of
// small cases (ties, zeros of both signs, infinities, bounds that round
// differently on either side) and random peak lists, long ones among them,
// with distances of every kind.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "runtime/runtime_checks.h"
#include "measure/src/find_peaks/find_peaks_steps.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

constexpr double Inf = INFINITY;
constexpr double Largest = std::numeric_limits<double>::max();

struct PeakList {
    std::vector<double> values;
    std::vector<double> locations;  // ascending
};

// As stated, with the survivors put back in location order, the order the
// step keeps. The peaks each marking reaches are found by halving the
// ascending locations with the comparisons of the marking itself.
PeakList plainStep(const PeakList& in, double d) {
    const size_t n = in.values.size();
    if (n == 0 || d == 1.0) return in;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return in.values[a] > in.values[b]; });
    std::vector<bool> marked(n, false);
    const auto& loc = in.locations;
    for (size_t i : order) {
        if (marked[i]) continue;
        const double lo = loc[i] - d;
        const double hi = d + loc[i];
        const auto first = std::partition_point(loc.begin(), loc.end(), [&](double l) { return !(lo <= l); });
        const auto last = std::partition_point(loc.begin(), loc.end(), [&](double l) { return l <= hi; });
        for (auto k = first; k < last; ++k) marked[static_cast<size_t>(k - loc.begin())] = true;
        marked[i] = false;
    }
    PeakList out;
    for (size_t k = 0; k < n; ++k) {
        if (marked[k]) continue;
        out.values.push_back(in.values[k]);
        out.locations.push_back(loc[k]);
    }
    return out;
}

PeakList runStep(const PeakList& in, double d) {
    PeakList out;
    runKernel([&](const CallContext* ctx) {
        qrt_heapStackEnter();
        DynArray<double>* values = nullptr;
        DynArray<double>* locations = nullptr;
        dynArrayInit(ctx, &values, 1, true);
        dynArrayInit(ctx, &locations, 1, true);
        const int32_t n = static_cast<int32_t>(in.values.size());
        resizeColumn(ctx, values, n, QUILLET_SITE("values"));
        resizeColumn(ctx, locations, n, QUILLET_SITE("locations"));
        if (n > 0) {
            std::memcpy(values->data, in.values.data(), in.values.size() * sizeof(double));
            std::memcpy(locations->data, in.locations.data(), in.locations.size() * sizeof(double));
        }
        removePeaksSeparatedByLessThanMinPeakDistance(ctx, values, locations, d);
        out.values.assign(values->data.get(), values->data.get() + numel(values));
        out.locations.assign(locations->data.get(), locations->data.get() + numel(locations));
        dynArrayFree(&locations);
        dynArrayFree(&values);
        qrt_heapStackLeave();
    });
    return out;
}

void expectPlainResult(const PeakList& in, double d, const std::string& what) {
    const PeakList want = plainStep(in, d);
    const PeakList got = runStep(in, d);
    ASSERT_TRUE(bitsEqual(want.values, got.values)) << what << ", distance " << d;
    ASSERT_TRUE(bitsEqual(want.locations, got.locations)) << what << ", distance " << d;
}

class FindPeaksDistanceTest : public LeakCheckedTest {};

// The next doubles below 2 and 4: the peak at 7 reaches 9 (7 + d rounds to
// 9) but 9 does not reach 7 (9 - d is just above 7).
const double kBelowTwo = 1.9999999999999991;
const double kBelowFour = 3.999999999999999;

TEST_F(FindPeaksDistanceTest, TableOfCases) {
    struct Case {
        const char* what;
        PeakList in;
        double d;
        PeakList want;
    };
    const std::vector<Case> cases{
        {"the highest removes both neighbours at exactly d", {{2, 3, 1}, {2, 4, 6}}, 2, {{3}, {4}}},
        {"equal heights: the one at the smaller location first", {{5, 5, 5}, {2, 4, 6}}, 2, {{5, 5}, {2, 6}}},
        {"-0 and +0 are equal heights", {{-0.0, 0.0}, {3, 5}}, 2, {{-0.0}, {3}}},
        {"+0 before -0", {{0.0, -0.0}, {3, 5}}, 2, {{0.0}, {3}}},
        {"a removed peak removes nothing", {{2, 3, 1, 0.5}, {2, 4, 6, 8}}, 2, {{3, 0.5}, {4, 8}}},
        {"chain of rising peaks", {{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}}, 2, {{1, 3, 5}, {2, 6, 10}}},
        {"+Inf above the largest double", {{Largest, Inf}, {1, 2}}, 1.5, {{Inf}, {2}}},
        {"two +Inf neighbours", {{Inf, Inf}, {1, 2}}, std::nextafter(1.0, 2.0), {{Inf}, {1}}},
        {"a distance below 1 removes nothing", {{1, 2}, {1, 2}}, 0.5, {{1, 2}, {1, 2}}},
        {"NaN removes nothing", {{1, 2}, {2, 4}}, NAN, {{1, 2}, {2, 4}}},
        {"negative removes nothing", {{1, 2}, {2, 4}}, -3, {{1, 2}, {2, 4}}},
        {"+Inf keeps the highest only", {{1, 3, 2}, {2, 400, 9e8}}, Inf, {{3}, {400}}},
        {"1e300 keeps the highest only", {{1, 3, 2}, {2, 400, 9e8}}, 1e300, {{3}, {400}}},
        {"-Inf removes nothing", {{1, 3, 2}, {2, 4, 6}}, -Inf, {{1, 3, 2}, {2, 4, 6}}},
        {"a fraction of a sample", {{1, 3, 2}, {2, 4, 7}}, 2.5, {{3, 2}, {4, 7}}},
        // The higher peak at 9 takes its turn first and spares 7; then 7
        // marks 9, and the mark stands.
        {"a lower peak reaches a higher one that spared it", {{1, 2}, {7, 9}}, kBelowTwo, {{1}, {7}}},
        {"and the marks the higher one made stand", {{1, 2, 0.5}, {7, 9, 10}}, kBelowTwo, {{1}, {7}}},
        {"the same from farther", {{1, 2}, {6, 10}}, kBelowFour, {{1}, {6}}},
        {"the higher one first at either side", {{2, 1}, {7, 9}}, kBelowTwo, {{2}, {7}}},
        // Where the locations are a whole sample apart, halves round to even:
        // 2^52 + 0.5 to 2^52, so the later peak reaches the earlier one only.
        {"a later peak reaches a higher one before it", {{2, 1}, {0x1p52, 0x1p52 + 1}}, 0.5, {{1}, {0x1p52 + 1}}},
    };
    for (const Case& c : cases) {
        const PeakList got = runStep(c.in, c.d);
        EXPECT_TRUE(bitsEqual(got.values, c.want.values)) << c.what;
        EXPECT_TRUE(bitsEqual(got.locations, c.want.locations)) << c.what;
        expectPlainResult(c.in, c.d, c.what);
    }
}

// Heights of a few levels (ties), of both zeros and infinity, rising,
// falling or flat runs, and noise; locations with gaps of a few samples from
// small positions or from just below powers of two, where sums with a
// fractional distance round differently on either side.
PeakList randomPeaks(std::mt19937& rng, int n) {
    const double levels[] = {0.0, -0.0, 1.0, 2.0, 2.0, 3.5, Largest, Inf};
    const double bases[] = {1.0, 1.0, 1 << 20, (1 << 30) - 37.0, 2147483000.0};
    const int maxGaps[] = {1, 3, 8, 60};
    std::normal_distribution<double> noise;
    const int kind = static_cast<int>(rng() % 6);
    const int maxGap = maxGaps[rng() % 4];
    PeakList p;
    double at = bases[rng() % 5];
    for (int k = 0; k < n; ++k) {
        double v = 0;
        switch (kind) {
            case 0: v = levels[rng() % 8]; break;
            case 1: v = k; break;
            case 2: v = -k; break;
            case 3: v = 4.0; break;
            case 4: v = std::sin(k / 50.0) + 0.3 * noise(rng); break;
            default: v = noise(rng); break;
        }
        p.values.push_back(v);
        p.locations.push_back(at);
        at += 1 + static_cast<double>(rng() % static_cast<unsigned>(maxGap));
    }
    return p;
}

TEST_F(FindPeaksDistanceTest, MatchesThePlainStepOnRandomPeaks) {
    std::mt19937 rng(2024);
    const double distances[] = {2.0, 2.5, 3.0, kBelowTwo, kBelowFour, std::nextafter(1.0, 2.0), 1.0, 0.0, -0.0,
                                -1.0, NAN, Inf, 1e300, 7.3, 49.0, 1e-300, 3.0 - 0x1.8p-24, 2.0 - 0x1.8p-24,
                                1000.25, 1e9};
    for (int trial = 0; trial < 2000; ++trial) {
        // Long lists take the group maxima up more than one level.
        const int n = static_cast<int>(trial < 1900 ? rng() % 70 : trial < 1990 ? rng() % 3000 : 20000);
        const PeakList in = randomPeaks(rng, n);
        expectPlainResult(in, distances[rng() % 20], "trial " + std::to_string(trial));
    }
}

// Every stretch the highest of a long list can lie in: one peak far above
// the rest, put at each place in turn among heights that fall, with a
// distance that removes a few neighbours.
TEST_F(FindPeaksDistanceTest, OneHighPeakAtEveryPlace) {
    const int n = 600;
    PeakList base;
    for (int k = 0; k < n; ++k) {
        base.values.push_back(-0.001 * k);
        base.locations.push_back(2.0 * k + 1);
    }
    for (int at = 0; at < n; ++at) {
        PeakList in = base;
        in.values[static_cast<size_t>(at)] = 10;
        expectPlainResult(in, 4, "high peak at " + std::to_string(at));
    }
}

// NaN among the heights: the peaks never hold one, but their heights are
// read again from an input that another thread may change under the call.
// The step then ends and keeps peaks of its own list; NaN where four values
// were the highest's of a group left the fast search with no value equal to
// its maximum, and it ran past the group.
TEST_F(FindPeaksDistanceTest, NaNAmongTheHeightsEndsWithPeaksOfTheList) {
    for (int at : {0, 4, 8, 12, 28, 36}) {
        PeakList in;
        for (int k = 0; k < 40; ++k) {
            in.values.push_back(std::sin(k));
            in.locations.push_back(3.0 * k);
        }
        for (int k = at; k < at + 4; ++k) in.values[static_cast<size_t>(k)] = NAN;
        const PeakList got = runStep(in, 5);
        ASSERT_FALSE(got.locations.empty()) << "NaN at " << at;
        for (double location : got.locations)
            EXPECT_TRUE(std::find(in.locations.begin(), in.locations.end(), location) != in.locations.end())
                << "NaN at " << at;
        EXPECT_TRUE(std::is_sorted(got.locations.begin(), got.locations.end())) << "NaN at " << at;
    }
}

}  // namespace
}  // namespace quillet::test
