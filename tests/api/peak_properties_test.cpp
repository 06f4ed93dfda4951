// peakProminences, peakWidths and the property filters of findPeaks: the
// bases and lines as scipy.signal defines them, the checks by name, and the
// filters' order.
#include <cmath>

#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiPeakPropertiesTest : public LeakCheckedTest {};

template <class T>
std::vector<T> items(const ResultArray<T>& a) {
    return std::vector<T>(a.begin(), a.end());
}

struct ProminenceCase {
    const char* name;
    std::vector<double> x;
    std::vector<std::int64_t> peaks;
    PeakWindow wlen;
    std::vector<double> prominences;
    std::vector<std::int64_t> leftBases, rightBases;
};

TEST_F(ApiPeakPropertiesTest, ProminencesAndBases) {
    const std::vector<ProminenceCase> cases{
        {"rising baseline", {-1, 1.2, 1.2, 1, 3.2, 1.3, 2.88, 2.1}, {1, 2, 4, 6}, {},
         {1.2 - 1, 1.2 - 1, 3.2 - 1.3, 2.88 - 2.1}, {0, 0, 0, 5}, {3, 3, 5, 7}},
        // An equal peak does not end the line; of equal lows the nearest.
        {"equal peaks", {0, 2, 1, 2, 1, 2, 0}, {5, 1, 3}, {}, {2, 2, 2}, {0, 0, 0}, {6, 6, 6}},
        {"equal lows", {0, 1, 0, 1, 0, 1, 0}, {3, 3}, {}, {1, 1}, {2, 2}, {4, 4}},
        // wlen 5 and 4.5 (rounded up to 5) reach two samples to each side, 4 as far as 5.
        {"window", {0, 1, 2, 3, 1, 0, -1}, {3}, 5.0, {2}, {1}, {5}},
        {"window rounded up", {0, 1, 2, 3, 1, 0, -1}, {3}, 4.5, {2}, {1}, {5}},
        {"even window", {0, 1, 2, 3, 1, 0, -1}, {3}, 4.0, {2}, {1}, {5}},
        {"no maximum", {1, 0, 2}, {0, 1, 2}, {}, {0, 0, 0}, {0, 1, 1}, {1, 1, 2}},
        // NaN ends a line as a higher sample does; a NaN peak has NaN prominence.
        {"NaN", {0, NAN, 0.5, 1, 0.5, 2, 0}, {3, 1}, {}, {0.5, NAN}, {2, 1}, {4, 1}},
        {"infinite peak at the end", {0, 1, INFINITY}, {2}, {}, {INFINITY}, {0}, {2}},
        // Peaks in order with valleys between them, read in one scan of both sides.
        {"equal peaks in order", {0, 2, 1, 2, 1, 2, 0}, {1, 3, 5}, {}, {2, 2, 2}, {0, 0, 0}, {6, 6, 6}},
        {"ends as high as a peak", {0, 2, 0.5, 2}, {1}, {}, {1.5}, {0}, {2}},
        {"ends higher than the peak", {2, 0, 1, 0, 2}, {2}, {}, {1}, {1}, {3}},
        // A peak's right side goes on through later peaks as high, settled with theirs.
        {"equal peaks in order up to a higher one", {0, 2, 1, 2, 0.5, 2, 1, 3, 0}, {1, 3, 5}, {}, {1.5, 1.5, 1},
         {0, 0, 0}, {4, 4, 6}},
        {"equal peaks in order up to an end as high", {0, 2, 1, 2, 0.5, 2}, {1, 3}, {}, {1.5, 1.5}, {0, 0}, {4, 4}},
        {"equal peaks past lower ones", {0, 3, 1, 2, 0.5, 2, 1, 3, 0.2, 2, 0}, {1, 3, 5, 7, 9}, {},
         {3, 1, 1, 3, 1.8}, {0, 2, 4, 0, 8}, {10, 4, 6, 10, 10}},
    };
    for (const ProminenceCase& c : cases) {
        const PeakProminences p = peakProminences(c.x, c.peaks, c.wlen);
        EXPECT_TRUE(bitsEqual(c.prominences, items(p.prominences))) << c.name;
        EXPECT_EQ(items(p.leftBases), c.leftBases) << c.name;
        EXPECT_EQ(items(p.rightBases), c.rightBases) << c.name;
    }
}

TEST_F(ApiPeakPropertiesTest, AStaircaseOfNewHighs) {
    // Each peak is higher than all before it: its line runs back to sample 0,
    // and of the equal lows on the way the nearest is its base.
    std::vector<double> x(2001, 0.0);
    std::vector<std::int64_t> peaks;
    for (std::int64_t i = 1; i < 2000; i += 2) {
        x[static_cast<size_t>(i)] = static_cast<double>(i);
        peaks.push_back(i);
    }
    const PeakProminences p = peakProminences(x, peaks);
    for (size_t q = 0; q < peaks.size(); ++q) {
        EXPECT_EQ(p.leftBases[q], peaks[q] - 1);
        EXPECT_EQ(p.rightBases[q], peaks[q] + 1);
        EXPECT_EQ(p.prominences[q], static_cast<double>(peaks[q]));
    }
}

TEST_F(ApiPeakPropertiesTest, Widths) {
    const std::vector<double> x{1, 0, 1, 2, 1, 0, -1};
    const PeakWidths half = peakWidths(x, std::vector<std::int64_t>{3});
    EXPECT_TRUE(bitsEqual({2.0}, items(half.widths)));
    EXPECT_TRUE(bitsEqual({1.0}, items(half.widthHeights)));
    EXPECT_TRUE(bitsEqual({2.0}, items(half.leftIps)));
    EXPECT_TRUE(bitsEqual({4.0}, items(half.rightIps)));
    // Below the bases the line ends at them.
    const PeakWidths deep = peakWidths(x, std::vector<std::int64_t>{3}, 3.0);
    EXPECT_TRUE(bitsEqual({1.0}, items(deep.leftIps)));
    EXPECT_TRUE(bitsEqual({6.0}, items(deep.rightIps)));
    // A sample of +Inf has no width.
    const PeakWidths infinite = peakWidths({0, INFINITY, 0}, std::vector<std::int64_t>{1});
    EXPECT_TRUE(std::isnan(infinite.widths[0]) && std::isnan(infinite.leftIps[0]) && std::isnan(infinite.rightIps[0]));
}

TEST_F(ApiPeakPropertiesTest, ANegativeProminenceOverAFlatSideIsNotInterpolated) {
    PeakProminences data{ResultArray<double>(1), ResultArray<std::int64_t>(1), ResultArray<std::int64_t>(1)};
    data.prominences[0] = -1.0;
    data.rightBases[0] = 2;
    const PeakWidths w = peakWidths({0, 1, 1}, std::vector<std::int64_t>{1}, 0.5, data);
    EXPECT_TRUE(bitsEqual({0.5, 1.5, 1.0, 1.5}, {w.widths[0], w.widthHeights[0], w.leftIps[0], w.rightIps[0]}));
}

template <class Call>
std::string refusedKey(Call call) {
    try {
        call();
    } catch (const OptionError& error) {
        return error.key();
    }
    return "accepted";
}

TEST_F(ApiPeakPropertiesTest, RefusedOptionsAreNamed) {
    const std::vector<double> x{0, 1, 0};
    const std::vector<std::int64_t> one{1}, outside{3};
    EXPECT_EQ(refusedKey([&] { peakProminences(x, outside); }), "peaks");
    EXPECT_EQ(refusedKey([&] { peakProminences(x, one, 1.0); }), "wlen");
    EXPECT_EQ(refusedKey([&] { peakProminences(x, one, INFINITY); }), "wlen");
    EXPECT_EQ(refusedKey([&] { peakWidths(x, one, -0.5); }), "rel_height");
    EXPECT_EQ(refusedKey([&] { peakWidths(x, one, 0.5, peakProminences(x, std::vector<std::int64_t>{})); }),
              "prominence_data");
    PeakOptions o;
    o.prominence = PeakRange{NAN};
    EXPECT_EQ(refusedKey([&] { findPeaks(x, o); }), "prominence");
    o = {};
    const std::vector<double> short_{1.0};
    o.width = PeakRange{{}, Samples(short_)};
    EXPECT_EQ(refusedKey([&] { findPeaks(x, o); }), "width");
}

TEST_F(ApiPeakPropertiesTest, FindPeaksFiltersInOrderAndKeepsThePropertiesAligned) {
    const std::vector<double> x{0, 5, 0, 3, 3, 0, 4, 1, 2, 0};
    PeakOptions o;
    o.plateauSize = PeakRange{};
    o.prominence = PeakRange{1.5};
    o.width = PeakRange{};
    o.sort = PeakSort::Descend;
    const Peaks p = findPeaks(x, o);
    EXPECT_EQ(items(p.indices), (std::vector<std::int64_t>{1, 6, 3}));
    EXPECT_EQ(items(p.plateaus->plateauSizes), (std::vector<std::int64_t>{1, 1, 2}));
    EXPECT_TRUE(bitsEqual({5, 4, 3}, items(p.prominences->prominences)));
    EXPECT_EQ(items(p.prominences->leftBases), (std::vector<std::int64_t>{0, 5, 2}));
    EXPECT_EQ(p.widths->widths.size(), 3u);
    // The plateau filter comes before the distance: the flat top stays.
    o = {};
    o.plateauSize = PeakRange{2.0};
    o.minDistance = 3;
    EXPECT_EQ(items(findPeaks(x, o).indices), (std::vector<std::int64_t>{3}));
}

}  // namespace
}  // namespace quillet::test
