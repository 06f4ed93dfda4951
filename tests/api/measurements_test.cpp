// statistics() and findPeaks(): every result lands in its field, every
// option reaches its place in the entry point's argument list, options are
// checked by name, positions are 0-based.
#include <cmath>
#include <functional>
#include <limits>

#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// The tests call statistics() and findPeaks() with small inputs whose answers can be worked out by
// hand, and with large ones checked against a second computation. Results are compared bit by bit,
// so that expected NaN values can match. Refused options are recognised by the key and the exact
// message of the OptionError.
class ApiMeasurementsTest : public LeakCheckedTest {};

// Puts the eight figures into one vector so that a single bitsEqual covers them. The expected
// lists in the tests below rely on this order.
std::vector<double> fields(const LineStats& s) {
    return {s.yMax, s.yMin, s.xAtMax, s.xAtMin, s.peakToPeak, s.mean, s.median, s.rms};
}

TEST_F(ApiMeasurementsTest, StatisticsFillsEachField) {
    // The maximum 7 occurs at x 30 and x 50 and the first one is reported. NaN is skipped for the
    // extremes and the peak-to-peak value, 7 - (-1) = 8, but carries through to mean, median and
    // rms.
    EXPECT_TRUE(bitsEqual({7, -1, 30, 40, 8, NAN, NAN, NAN},
                          fields(statistics({2, NAN, 7, -1, 7}, {10, 20, 30, 40, 50}))));
    // Without NaN all eight figures are numbers: the rms of 3 and 4 is the root of (9 + 16) / 2 =
    // 12.5.
    EXPECT_TRUE(bitsEqual({4, 3, 1, 0, 1, 3.5, 3.5, std::sqrt(12.5)}, fields(statistics({3, 4}, {0, 1}))));
}

TEST_F(ApiMeasurementsTest, StatisticsWithoutXUsesTheZeroBasedIndex) {
    // The same samples as in the test above, so only the two positions differ: 2 and 3 in place of
    // 30 and 40.
    EXPECT_TRUE(bitsEqual({7, -1, 2, 3, 8, NAN, NAN, NAN}, fields(statistics({2, NAN, 7, -1, 7}))));
}

// Without x the extremes' indices are found beside the call: each case
// gives what the index as x gives, bit for bit (ties of equal values and of
// signed zeros, NaN before, between and around the extremes, all NaN, and
// the extremes in blocks of a million samples apart).
TEST_F(ApiMeasurementsTest, StatisticsWithoutXGivesWhatTheIndexAsXGives) {
    const double inf = std::numeric_limits<double>::infinity();
    // 2500000 samples span three blocks of a million. In the first vector the minimum is at index
    // 3 and the maximum at the very end, in the third block. In the second, the tied maxima at
    // 2400000 and 2400001 are in the third block, while the minimum 3 is tied from the first
    // sample on.
    std::vector<double> minFirstMaxLast(2500000, 0.0), maxLastBlockMinTied(2500000, 3.0);
    minFirstMaxLast[3] = -1;
    minFirstMaxLast.back() = 1;
    maxLastBlockMinTied[2400000] = 4;
    maxLastBlockMinTied[2400001] = 4;
    const std::vector<std::vector<double>> cases = {
        {5},
        {NAN},
        {NAN, NAN, NAN},
        {1, 3, 3, 1},
        {-0.0, 0.0, -0.0},
        {0.0, -0.0, 0.0},
        {NAN, -0.0, NAN, 0.0},
        {NAN, 2, NAN, 2, -7, -7},
        {inf, -inf, inf, -inf},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 0},
        minFirstMaxLast,
        maxLastBlockMinTied,
    };
    for (const std::vector<double>& y : cases) {
        // Builds the x that statistics(y) stands for, 0, 1, 2 and so on, to give the reference
        // result through the two-argument form.
        std::vector<double> index(y.size());
        for (size_t i = 0; i < y.size(); ++i) index[i] = static_cast<double>(i);
        EXPECT_TRUE(bitsEqual(fields(statistics(y, index)), fields(statistics(y)))) << testing::PrintToString(y);
    }
}

TEST_F(ApiMeasurementsTest, StatisticsRefusesNoSampleAndAnXOfAnotherLength) {
    const std::vector<double> none;
    // Two empty vectors have equal lengths, so that case must be refused for y having no sample,
    // not for a mismatch. The message for unequal lengths blames x and states both counts.
    const struct {
        std::function<void()> call;
        const char* key;
        const char* message;
    } cases[] = {
        {[&] { statistics(none); }, "y", "y must hold at least one sample"},
        {[&] { statistics(none, none); }, "y", "y must hold at least one sample"},
        {[] { statistics({1, 2, 3}, {0, 1}); }, "x", "x must have as many elements as y (x has 2 elements but y has 3)"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const OptionError& error) {
            EXPECT_EQ(error.key(), c.key);
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(ApiMeasurementsTest, ReleaseKeptMemoryGivesBackTheBlocksALargeCallLeft) {
    const std::vector<double> x(100000, 1.0);
    statistics(x, x);
    // Shows that the call did leave memory with the host; without this check the zero expected
    // after the release could hold trivially.
    EXPECT_GT(host::allocationStats().keptBytes, 0);
    releaseKeptMemory();
    EXPECT_EQ(host::allocationStats().keptBytes, 0);
}

// Starts from the default options and lets set change some of them, so each case spells out only
// what it tests. The parameter is a plain function pointer, which accepts lambdas without captures
// only.
PeakOptions with(void (*set)(PeakOptions&)) {
    PeakOptions options;
    set(options);
    return options;
}

TEST_F(ApiMeasurementsTest, FindPeaksOptions) {
    // Peaks of 2, 3 and 1 at indices 1, 3 and 5, each two samples from the next and with zeros on
    // both sides, so every option has a clear effect.
    const std::vector<double> x{0, 2, 0, 3, 0, 1, 0};
    // A minDistance of 2 removes both neighbours of the highest peak, since exactly 2 apart is
    // still too close, while 1.5 keeps all three. A minHeight of 1 drops the peak of height 1. A
    // threshold of 2.5 leaves only the peak that rises 3 above its neighbours. With nPeaks 2 and
    // descending order the two highest remain, and the largest 64-bit count must act as no limit.
    const struct {
        const char* what;
        PeakOptions options;
        std::vector<double> values;
        std::vector<std::int64_t> indices;
    } cases[] = {
        {"defaults", PeakOptions{}, {2, 3, 1}, {1, 3, 5}},
        {"descend", with([](PeakOptions& o) { o.sort = PeakSort::Descend; }), {3, 2, 1}, {3, 1, 5}},
        {"minDistance 2 (inclusive)", with([](PeakOptions& o) { o.minDistance = 2; }), {3}, {3}},
        {"minDistance 1.5", with([](PeakOptions& o) { o.minDistance = 1.5; }), {2, 3, 1}, {1, 3, 5}},
        {"minHeight 1 (strict)", with([](PeakOptions& o) { o.minHeight = 1; }), {2, 3}, {1, 3}},
        {"threshold 2.5", with([](PeakOptions& o) { o.threshold = 2.5; }), {3}, {3}},
        {"nPeaks 2 descend", with([](PeakOptions& o) { o.nPeaks = 2, o.sort = PeakSort::Descend; }), {3, 2}, {3, 1}},
        {"nPeaks 0", with([](PeakOptions& o) { o.nPeaks = 0; }), {}, {}},
        {"nPeaks huge", with([](PeakOptions& o) { o.nPeaks = std::numeric_limits<std::int64_t>::max(); }),
         {2, 3, 1}, {1, 3, 5}},
    };
    for (const auto& c : cases) {
        const Peaks peaks = findPeaks(x, c.options);
        EXPECT_TRUE(bitsEqual(c.values, {peaks.values.begin(), peaks.values.end()})) << c.what;
        EXPECT_EQ(c.indices, peaks.indices) << c.what;
    }
}

// Many peaks: the results are the call's own blocks, the locations turned
// into indices where they stand. Noise without ties has exactly the strict
// local maxima as peaks.
TEST_F(ApiMeasurementsTest, ManyPeaksAreEveryStrictLocalMaximum) {
    std::vector<double> x(300001);
    // A fixed start value makes the noise the same in every run. The unsigned multiplication wraps
    // around by definition, and the upper 53 bits, scaled by 2 to the power -53, give an exact
    // double from 0 up to but not including 1.
    std::uint64_t state = 12345;
    for (double& v : x) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        v = static_cast<double>(state >> 11) * 0x1p-53;
    }
    std::vector<double> values;
    std::vector<std::int64_t> indices;
    // The first and last samples lack a neighbour on one side and are left out, so i runs from 1
    // to size - 2.
    for (size_t i = 1; i + 1 < x.size(); ++i) {
        if (x[i - 1] < x[i] && x[i] > x[i + 1]) {
            values.push_back(x[i]);
            indices.push_back(static_cast<std::int64_t>(i));
        }
    }
    const Peaks peaks = findPeaks(x);
    // About a third of the inner samples of such noise are local maxima, roughly 100000 here. The
    // bound ensures that the reference itself is large enough to exercise big results.
    ASSERT_GT(indices.size(), 90000u);
    EXPECT_EQ(peaks.indices, indices);
    EXPECT_TRUE(bitsEqual(values, {peaks.values.begin(), peaks.values.end()}));
}

// The distance rule holds as written at 1 too: adjacent +Inf samples (the
// only adjacent peaks there can be) are at most 1 apart, so one goes.
TEST_F(ApiMeasurementsTest, MinDistanceIsInclusiveAtOne) {
    const std::vector<double> x{0, INFINITY, INFINITY, 0};
    // With the default options both infinite samples are kept, so the single index below is the
    // work of minDistance alone; of the two equal peaks the earlier one stays.
    EXPECT_EQ(findPeaks(x).indices, (std::vector<std::int64_t>{1, 2}));
    PeakOptions one;
    one.minDistance = 1;
    EXPECT_EQ(findPeaks(x, one).indices, (std::vector<std::int64_t>{1}));
}

TEST_F(ApiMeasurementsTest, NPeaksZeroOnOnePeakIsEmpty) {
    PeakOptions none;
    none.nPeaks = 0;
    // The input does have a peak, at index 1, so the empty result comes from the limit and not
    // from a lack of peaks.
    const Peaks peaks = findPeaks({0, 1, 0}, none);
    EXPECT_TRUE(peaks.values.empty() && peaks.indices.empty());
}

TEST_F(ApiMeasurementsTest, FindPeaksRefusesOptionsByName) {
    // Every case has one bad option and a valid signal. The key uses the underscore spelling,
    // while the message uses the field's C++ name and quotes the refused value.
    const struct {
        PeakOptions options;
        const char* key;
        const char* message;
    } cases[] = {
        {with([](PeakOptions& o) { o.minHeight = NAN; }), "min_height", "minHeight must be a number, not nan"},
        {with([](PeakOptions& o) { o.threshold = NAN; }), "threshold", "threshold must be a number, not nan"},
        {with([](PeakOptions& o) { o.threshold = -0.5; }), "threshold", "threshold must be at least 0, not -0.5"},
        {with([](PeakOptions& o) { o.minDistance = -1; }), "min_distance", "minDistance must be at least 0, not -1"},
        {with([](PeakOptions& o) { o.nPeaks = -1; }), "n_peaks", "nPeaks must be at least 0, not -1"},
    };
    for (const auto& c : cases) {
        try {
            findPeaks({0, 1, 0}, c.options);
            ADD_FAILURE() << c.key << " accepted";
        } catch (const OptionError& error) {
            EXPECT_EQ(error.key(), c.key);
            EXPECT_STREQ(error.what(), c.message);
            // rfind with position 0 can match only at the start, so this requires the reworded
            // message to begin with the command line spelling of the option.
            EXPECT_EQ(error.messageFor(commandLineOptionOf(error.key())).rfind("--", 0), 0u);
        }
    }
}

}  // namespace
}  // namespace quillet::test
