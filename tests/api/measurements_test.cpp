// statistics() and findPeaks(): every result lands in its field, every
// option reaches its place in the entry point's argument list.
#include <cmath>

#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiMeasurementsTest : public LeakCheckedTest {};

TEST_F(ApiMeasurementsTest, StatisticsFillsEachField) {
    const LineStats a = statistics({10, 20, 30, 40, 50}, {2, NAN, 7, -1, 7});
    EXPECT_TRUE(bitsEqual({7, -1, 30, 40, 8, NAN, NAN, NAN}, {a.yMax, a.yMin, a.xAtMax, a.xAtMin, a.peakToPeak,
                                                             a.meanValue, a.medianValue, a.rmsValue}));
    const LineStats b = statistics({0, 1}, {3, 4});
    EXPECT_TRUE(bitsEqual({4, 3, 1, 0, 1, 3.5, 3.5, std::sqrt(12.5)},
                          {b.yMax, b.yMin, b.xAtMax, b.xAtMin, b.peakToPeak, b.meanValue, b.medianValue,
                           b.rmsValue}));
}

TEST_F(ApiMeasurementsTest, ReleaseKeptMemoryGivesBackTheBlocksALargeCallLeft) {
    const std::vector<double> x(100000, 1.0);
    statistics(x, x);
    EXPECT_GT(host::allocationStats().keptBytes, 0);
    releaseKeptMemory();
    EXPECT_EQ(host::allocationStats().keptBytes, 0);
}

TEST_F(ApiMeasurementsTest, FindPeaksOptions) {
    const std::vector<double> x{0, 2, 0, 3, 0, 1, 0};
    const auto with = [](auto set) {
        PeakOptions options;
        set(options);
        return options;
    };
    const struct {
        const char* what;
        PeakOptions options;
        std::vector<double> values;
        std::vector<double> locations;
    } cases[] = {
        {"defaults", PeakOptions{}, {2, 3, 1}, {2, 4, 6}},
        {"descend", with([](PeakOptions& o) { o.descend = true; }), {3, 2, 1}, {4, 2, 6}},
        {"minDistance 2", with([](PeakOptions& o) { o.minDistance = 2; }), {3}, {4}},
        {"minHeight 1", with([](PeakOptions& o) { o.minHeight = 1; }), {2, 3}, {2, 4}},
        {"threshold 2.5", with([](PeakOptions& o) { o.threshold = 2.5; }), {3}, {4}},
        {"nPeaks 2 descend", with([](PeakOptions& o) { o.nPeaks = 2, o.descend = true; }), {3, 2}, {4, 2}},
        {"nPeaks 0", with([](PeakOptions& o) { o.nPeaks = 0; }), {}, {}},
    };
    for (const auto& c : cases) {
        const Peaks peaks = findPeaks(x, c.options);
        EXPECT_TRUE(bitsEqual(c.values, peaks.values)) << c.what;
        EXPECT_TRUE(bitsEqual(c.locations, peaks.locations)) << c.what;
    }
    PeakOptions fractional;
    fractional.nPeaks = 1.5;
    try {
        findPeaks(x, fractional);
        ADD_FAILURE() << "nPeaks 1.5 on three peaks was accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.identifier(), "QHOST:check:nonInteger");
    }
}

}  // namespace
}  // namespace quillet::test
