// The harmonic search's shortcuts (ascending bins searched by halving,
// targets beyond the bins at either end) give the plain scan's bin on every
// kind of frequency list, target and half-bin.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "measure/src/spectrum/bin_search.h"

namespace quillet {
namespace {

int32_t scannedBin(const std::vector<double>& f, double target, double halfBin) {
    for (size_t i = 0; i < f.size(); ++i)
        if (std::fabs(f[i] - target) < halfBin) return static_cast<int32_t>(i) + 1;
    return 0;
}

void expectScanEverywhere(const std::vector<double>& f, const std::vector<double>& targets,
                          const std::vector<double>& halfBins) {
    const BinSearch bins = binSearchOf(f.data(), static_cast<int32_t>(f.size()));
    for (double target : targets)
        for (double halfBin : halfBins)
            ASSERT_EQ(firstBinWithin(bins, target, halfBin), scannedBin(f, target, halfBin))
                << "target " << target << ", half-bin " << halfBin << ", " << f.size() << " bins";
}

const std::vector<double> kHalfBins{0.5, 0.25, 1e-300, 0.0, -1.0, INFINITY, NAN, 1e300};

TEST(BinSearchTest, MatchesTheScanOnEveryKindOfBins) {
    const double inf = INFINITY, nan = NAN;
    const std::vector<std::vector<double>> cases{
        {},
        {0.0},
        {0, 1, 2, 3, 4, 5, 6, 7},
        {0, 0.5, 0.5, 0.5, 1, 1.5, 2},       // ascending with repeats: the first of a run
        {7, 6, 5, 4, 3, 2, 1, 0},            // descending: scanned
        {3, 1, 4, 1, 5, 9, 2, 6},            // unordered
        {0, 1, nan, 3, 4},                   // NaN: never within
        {nan, nan},
        {0, 1, 2, inf},                      // an infinite bin: not the halving search
        {-inf, 0, 1},
        {-0.0, 0.0, 1e-310, 2e-310},         // signed zeros and subnormals
        {-DBL_MAX, -1, 1, DBL_MAX},          // differences that overflow
        {0, 0.49999999999999994, 0.5, 0.5000000000000001, 1},
        // Read two at a time: a fault in either lane, first or last.
        {nan, 0, 1, 2, 3},
        {inf, 1, 2, 3},
        {0, 1, 2, 3, inf, 5, 6},
        {0, 1, 2, 3, 4, nan, 6, 7},
        {0, 1, 2, 3, 4, 5, 6, -inf},
        {0, 1, 2, 1.5, 4, 5, 6},
    };
    std::vector<double> targets{-inf, -DBL_MAX, -1, -0.5, -0.0, 0, 1e-310, 0.25, 0.5, 0.75, 1, 1.5,
                                2.5,  3.5,      4,  8,    9.5,  1e300, DBL_MAX, inf, nan};
    for (const auto& f : cases) expectScanEverywhere(f, targets, kHalfBins);
}

TEST(BinSearchTest, MatchesTheScanOnRandomAscendingGrids) {
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        const size_t n = 1 + static_cast<size_t>(random() % 300);
        const double df = 0.01 + unit(random) * 10.0;
        std::vector<double> f(n);
        double v = unit(random) * 100.0 - 50.0;
        for (double& e : f) e = v += (random() % 5 == 0 ? 0.0 : df * unit(random));
        std::vector<double> targets;
        for (int k = 0; k < 40; ++k) targets.push_back(f.front() - df + unit(random) * (f.back() - f.front() + 2 * df));
        for (double e : f) targets.push_back(e + df * 0.5);  // exactly half a bin away: not within
        expectScanEverywhere(f, targets, {df * 0.5, df * 0.25, df});
    }
}

}  // namespace
}  // namespace quillet
