// FindPeaks through the gateway: a table of the filters, orders, plateaus,
// infinities and limits, the errors of nPeaks, the caller's X left alone,
// every allocation failing cleanly, and a randomised check against a plain
// re-statement of the rules.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "support/test_support.h"

namespace quillet::test {
namespace {

// Runs FindPeaks on fixed tables and on generated signals and compares the returned heights and
// locations with expected ones. Each call starts from an Options value, which argsWith turns into
// gateway arguments; findPeaks then makes the call and unpacks both results, while cases that must
// fail go through callError. For generated signals the expected answer comes from
// referenceFindPeaks, which applies the filters in a fixed order to the same signal and options
// and gives either peaks or an error identifier. Locations are 1-based throughout, so the
// reference shifts by one whenever it indexes a vector.
constexpr double NaN = NAN;
constexpr double Inf = INFINITY;
constexpr double Largest = std::numeric_limits<double>::max();

// The defaults let every local maximum through. A height limit of -Inf still admits -Inf samples,
// because the reference clamps them to the lowest finite double first; a threshold of 0 cannot
// exceed a rise, which is never negative; a distance of exactly 1 skips the removal step; and Inf
// is never below the peak count. A case therefore sets just the fields it is about.
struct Options {
    // The trailing space makes this seven characters, as long as "descend". The reference sorts by
    // height for exactly "descend" and by location for other text.
    const char* sortOrder = "ascend ";
    double threshold = 0.0;
    double minPeakHeight = -Inf;
    double minPeakDistance = 1.0;
    double nPeaks = Inf;
};

// Starts from the standard argument list and overwrites the even slots from 2 to 10. Slot 0 stays
// the signal, which CallersSignalIsNotChanged relies on when it reads args[0] back.
std::vector<ArrayPtr> argsWith(const std::vector<double>& x, const Options& o) {
    std::vector<ArrayPtr> args = findPeaksArgs(x);
    args[2] = chars(o.sortOrder);
    args[4] = scalar(o.threshold);
    args[6] = scalar(o.minPeakHeight);
    args[8] = scalar(o.minPeakDistance);
    args[10] = scalar(o.nPeaks);
    return args;
}

// Parallel vectors: entry k of each describes the same peak, in the order the call returned them.
struct Peaks {
    std::vector<double> values;
    std::vector<double> locations;
};

Peaks findPeaks(const std::vector<double>& x, const Options& o) {
    auto results = call("FindPeaks", argsWith(x, o), 2);
    // The heights must form an n-by-1 column even when there are no peaks, so an empty result has
    // to be 0-by-1 and not some other empty shape.
    EXPECT_EQ(host::arrayDims(results[0].get()), (std::vector<int32_t>{static_cast<int32_t>(host::elementCount(results[0].get())), 1}));
    return {host::doubleValues(results[0].get()), host::doubleValues(results[1].get())};
}

class FindPeaksTest : public LeakCheckedTest {};

const std::vector<double> kSeven{0, 2, 0, 3, 0, 1, 0};

// Lets a table row change some defaults inline. The parameter is a plain function pointer, so the
// lambdas passed here cannot capture anything.
Options with(void (*set)(Options&)) {
    Options o;
    set(o);
    return o;
}

TEST_F(FindPeaksTest, TableOfCases) {
    struct Case {
        const char* name;
        std::vector<double> x;
        Options options;
        std::vector<double> values, locations;
    };
    const Case cases[] = {
        {"by location", kSeven, {}, {2, 3, 1}, {2, 4, 6}},
        {"by height", kSeven, with([](Options& o) { o.sortOrder = "descend"; }), {3, 2, 1}, {4, 2, 6}},
        {"descend is case-sensitive", kSeven, with([](Options& o) { o.sortOrder = "Descend"; }), {2, 3, 1}, {2, 4, 6}},
        {"distance 2 includes its bounds", kSeven, with([](Options& o) { o.minPeakDistance = 2; }), {3}, {4}},
        {"distance 1.5", kSeven, with([](Options& o) { o.minPeakDistance = 1.5; }), {2, 3, 1}, {2, 4, 6}},
        {"NaN distance deletes nothing", kSeven,
         with([](Options& o) { o.minPeakDistance = NaN; o.sortOrder = "descend"; }), {3, 2, 1}, {4, 2, 6}},
        {"negative distance deletes nothing", kSeven, with([](Options& o) { o.minPeakDistance = -3; }), {2, 3, 1}, {2, 4, 6}},
        {"infinite distance keeps the highest", kSeven, with([](Options& o) { o.minPeakDistance = Inf; }), {3}, {4}},
        {"height is strict", kSeven, with([](Options& o) { o.minPeakHeight = 1; }), {2, 3}, {2, 4}},
        {"NaN height selects nothing", kSeven, with([](Options& o) { o.minPeakHeight = NaN; }), {}, {}},
        {"threshold 2.5", kSeven, with([](Options& o) { o.threshold = 2.5; }), {3}, {4}},
        {"threshold equal to the rise keeps it", kSeven, with([](Options& o) { o.threshold = 2; }), {2, 3}, {2, 4}},
        {"NaN threshold deletes nothing", kSeven, with([](Options& o) { o.threshold = NaN; }), {2, 3, 1}, {2, 4, 6}},
        {"nPeaks 2 by location", kSeven, with([](Options& o) { o.nPeaks = 2; }), {2, 3}, {2, 4}},
        {"nPeaks 2 by height", kSeven, with([](Options& o) { o.nPeaks = 2; o.sortOrder = "descend"; }), {3, 2}, {4, 2}},
        {"nPeaks 0", kSeven, with([](Options& o) { o.nPeaks = 0; }), {}, {}},
        {"nPeaks below zero", kSeven, with([](Options& o) { o.nPeaks = -Inf; }), {}, {}},
        {"NaN nPeaks keeps all", kSeven, with([](Options& o) { o.nPeaks = NaN; }), {2, 3, 1}, {2, 4, 6}},
        {"fractional nPeaks not below the count", kSeven, with([](Options& o) { o.nPeaks = 3.5; }), {2, 3, 1}, {2, 4, 6}},
        {"one peak, fractional nPeaks above 1", {0, 1, 0}, with([](Options& o) { o.nPeaks = 1.5; }), {1}, {2}},
        {"plateau at its first sample", {1, 3, 3, 1}, {}, {3}, {2}},
        {"plateau has no rise", {1, 3, 3, 1}, with([](Options& o) { o.threshold = 0.5; }), {}, {}},
        {"plateau into NaN falls", {0, 3, 3, NaN}, {}, {3}, {2}},
        {"NaN right after a rise", {0, 3, NaN, 0}, {}, {}, {}},
        {"NaN before a fall", {NaN, 3, 0}, {}, {}, {}},
        {"plateau to the end rises", {0, 3, 3}, {}, {}, {}},
        {"plateau into a rise", {0, 3, 3, 4, 0}, {}, {4}, {4}},
        {"equal peaks by height keep location order", {0, 2, 0, 2, 0}, with([](Options& o) { o.sortOrder = "descend"; }), {2, 2}, {2, 4}},
        {"+Inf at the first sample", {Inf, 1, 2}, {}, {Inf}, {1}},
        {"+Inf whatever the height", {Inf, 1, 2}, with([](Options& o) { o.minPeakHeight = NaN; }), {Inf}, {1}},
        {"+Inf at both ends", {Inf, 0, Inf}, with([](Options& o) { o.threshold = Inf; }), {Inf, Inf}, {1, 3}},
        {"+Inf plateau reports every sample", {0, Inf, Inf, 0}, {}, {Inf, Inf}, {2, 3}},
        {"-Inf never a peak", {-Inf, -Inf, 0, -Inf}, {}, {0}, {3}},
        {"rise over -Inf neighbours is the largest double", {1, -Inf, 5, -Inf},
         with([](Options& o) { o.threshold = Largest; }), {5}, {3}},
        {"a threshold above the largest double deletes it", {1, -Inf, 5, -Inf},
         with([](Options& o) { o.threshold = Inf; }), {}, {}},
        {"+Inf beside a finite peak", {0, Inf, 0, 7, 1}, with([](Options& o) { o.threshold = 1; }), {Inf, 7}, {2, 4}},
        {"distance can drop +Inf", {Inf, Inf}, with([](Options& o) { o.minPeakDistance = 5; }), {Inf}, {1}},
        {"nPeaks can drop +Inf", {Inf, 0, Inf, 0, Inf}, with([](Options& o) { o.nPeaks = 2; o.sortOrder = "descend"; }), {Inf, Inf}, {1, 3}},
        {"+Inf and a finite peak by height", {0, 5, 0, Inf, 0}, with([](Options& o) { o.sortOrder = "descend"; }), {Inf, 5}, {4, 2}},
        {"empty", {}, {}, {}, {}},
        {"all NaN", {NaN, NaN, NaN, NaN}, {}, {}, {}},
        {"one sample", {5}, {}, {}, {}},
        {"two samples", {1, 2}, {}, {}, {}},
        {"short with +Inf", {NaN, Inf}, {}, {Inf}, {2}},
    };
    // EXPECT instead of ASSERT lets the remaining rows run after a mismatch, and the row's name
    // tells which one failed.
    for (const Case& c : cases) {
        const Peaks got = findPeaks(c.x, c.options);
        EXPECT_TRUE(bitsEqual(c.values, got.values)) << c.name;
        EXPECT_TRUE(bitsEqual(c.locations, got.locations)) << c.name;
    }
}

TEST_F(FindPeaksTest, ErrorsOfNPeaks) {
    struct Case {
        const char* name;
        std::vector<double> x;
        double nPeaks;
        const char* identifier;
    };
    const Case cases[] = {
        {"fractional nPeaks below the count", kSeven, 1.5, "QHOST:check:nonInteger"},
        {"nPeaks 0 on one peak", {0, 1, 0}, 0.0, "Vantor:FE:PotentialVectorVector"},
        {"nPeaks 0.5 on one peak", {0, 1, 0}, 0.5, "Vantor:FE:PotentialVectorVector"},
    };
    for (const Case& c : cases) {
        Options o;
        o.nPeaks = c.nPeaks;
        const host::ErrorReport report = callError("FindPeaks", argsWith(c.x, o), 2);
        EXPECT_EQ(report.identifier, c.identifier) << c.name;
    }
}

TEST_F(FindPeaksTest, CallersSignalIsNotChanged) {
    // Holds infinities of both signs and a NaN, the samples an implementation working in place
    // would be tempted to overwrite. The 2 at location 4 is a peak because -Inf on its left counts
    // as a very low finite value.
    const std::vector<double> x{Inf, 0, -Inf, 2, 0, Inf, NaN};
    std::vector<ArrayPtr> args = argsWith(x, {});
    auto results = call("FindPeaks", args, 2);
    // args must outlive the call for this check: it reads the very array that was passed in, not a
    // fresh copy of x.
    EXPECT_TRUE(bitsEqual(x, host::doubleValues(args[0].get())));
    EXPECT_TRUE(bitsEqual({Inf, 2, Inf}, host::doubleValues(results[0].get())));
    EXPECT_TRUE(bitsEqual({1, 4, 6}, host::doubleValues(results[1].get())));
}

TEST_F(FindPeaksTest, EveryAllocationFailsCleanly) {
    // Chosen so that every stage has work. The +Inf at 1 removes the plateau at 3, the +Inf at 12
    // removes the 4 at 10, and the 5 at 8 removes the 2 at 6. Three peaks survive, in the order 1,
    // 12, 8, and nPeaks = 3 keeps them all.
    const std::vector<double> x{Inf, 0, 3, 3, 0, 2, 0, 5, 1, 4, 0, Inf};
    Options o;
    o.minPeakDistance = 2;
    o.sortOrder = "descend";
    o.nPeaks = 3;
    const Peaks expected = findPeaks(x, o);
    int64_t failures = 0;
    // Fails the first allocation, then the second, and so on, with a new call each time. The loop
    // ends at the first k beyond the number of allocations the call makes, since that call
    // succeeds.
    for (int64_t k = 1;; ++k) {
        // Built before the failure is armed, so that the argument arrays are not what the injected
        // failure is aimed at.
        auto args = argsWith(x, o);
        host::failModuleAllocationAt(k);
        try {
            auto results = call("FindPeaks", args, 2);
            // Disarmed before the results are read, so the checks themselves run without an
            // injected failure.
            host::failModuleAllocationAt(0);
            EXPECT_TRUE(bitsEqual(expected.locations, host::doubleValues(results[1].get())));
            break;
        } catch (const host::CallError& error) {
            // Tells the injected failure from a genuine error; without it, a call that failed for
            // another reason could be counted as a handled allocation failure.
            ASSERT_TRUE(host::injectedFailureFired()) << error.what();
            EXPECT_EQ(error.report().identifier, "QHOST:memory:outOfMemory");
            ++failures;
        }
        // Bounds the loop in case no call ever succeeds.
        ASSERT_LT(k, 1000);
    }
    host::failModuleAllocationAt(0);
    // Guards against a vacuous pass: if injection had no effect, the first call would succeed and
    // nothing would have been tested.
    EXPECT_GT(failures, 10);
}

// The rules re-stated plainly: sign of differences with the flat steps
// resolved backwards, maxima as diff(s) == -2, set intersection and union,
// the distance marks against every peak, stable sorts.
struct Reference {
    // When set, the call must fail with this identifier and peaks stays empty.
    std::optional<std::string> error;
    Peaks peaks;
};

// Stages run in a fixed order: clamp infinities, find maxima above the height limit, apply the
// threshold, add every +Inf sample, remove by distance, sort, then cut to nPeaks. The order
// matters: +Inf samples join after the height and threshold filters and so escape both, but
// distance and nPeaks can still drop them.
Reference referenceFindPeaks(const std::vector<double>& x, const Options& o) {
    const int n = static_cast<int>(x.size());
    std::vector<double> y = x;
    std::vector<int> posInf;
    for (int k = 0; k < n; ++k) {
        if (std::isinf(x[k])) y[k] = (x[k] > 0 ? 1.0 : -1.0) * Largest;
        if (std::isinf(x[k]) && y[k] > 0) posInf.push_back(k + 1);
    }

    std::vector<int> candidates;
    // all_of is true for an empty range, so an empty signal also skips the search and yields no
    // candidates.
    const bool allNaN = std::all_of(y.begin(), y.end(), [](double v) { return std::isnan(v); });
    if (!allNaN) {
        std::vector<int> above;
        for (int k = 0; k < n; ++k)
            if (y[k] > o.minPeakHeight) above.push_back(k + 1);
        if (!above.empty()) {
            std::vector<double> s;
            for (int k = 0; k + 1 < n; ++k) {
                const double d = y[k + 1] - y[k];
                // s[k] is the direction of the step from sample k to k + 1, 0-based. A NaN on
                // either side fails all three comparisons and stays NaN.
                s.push_back(d > 0 ? 1.0 : d < 0 ? -1.0 : d == 0 ? 0.0 : NaN);
            }
            const int m = static_cast<int>(s.size());
            std::vector<int> flat;
            for (int f = 0; f < m; ++f)
                if (s[f] == 0) flat.push_back(f);
            // Going backwards means each flat step copies a neighbour that is already resolved, so
            // a whole plateau takes the direction of the step that leaves it. For {1, 3, 3, 1} the
            // steps 1, 0, -1 become 1, -1, -1 and the peak lands on the first 3. A flat last step
            // reads itself, and 0 >= 0 makes it a rise, so a plateau running to the end is no
            // peak. A following NaN fails the test and counts as a fall.
            for (auto f = flat.rbegin(); f != flat.rend(); ++f) s[*f] = s[std::min(*f + 1, m - 1)] >= 0 ? 1.0 : -1.0;
            std::vector<int> maxima;
            for (int k = 0; k + 1 < m; ++k)
                if (s[k + 1] - s[k] == -2) maxima.push_back(k + 2);
            // Both inputs are ascending because they were filled in index order, as
            // set_intersection requires.
            std::set_intersection(above.begin(), above.end(), maxima.begin(), maxima.end(),
                                  std::back_inserter(candidates));
        }
    }

    std::vector<int> kept;
    for (int loc : candidates) {
        const double v = y[loc - 1], before = y[loc - 2], after = y[loc];
        // Holds for every candidate: the step before it is a genuine rise, and the step after is a
        // genuine fall or flat, so neither neighbour is NaN. The clamping rules out infinity minus
        // infinity.
        EXPECT_FALSE(std::isnan(v - before) || std::isnan(v - after));
        // Written as a negated comparison so that a NaN threshold keeps the peak, and so does one
        // equal to the smaller rise. A plateau peak has a rise of 0 on its right, so any threshold
        // above 0 deletes it.
        if (!(o.threshold > std::min(v - before, v - after))) kept.push_back(loc);
    }
    // Restored before the heights are read, so +Inf is reported as itself and ranks above a peak
    // of the largest finite double.
    for (int loc : posInf) y[loc - 1] = Inf;
    std::vector<int> locs;
    // A +Inf sample may also have passed as an ordinary maximum; the union lists it once. Both
    // lists are ascending, so the result is too.
    std::set_union(kept.begin(), kept.end(), posInf.begin(), posInf.end(), std::back_inserter(locs));

    struct Peak {
        double value;
        int location;
    };
    std::vector<Peak> peaks;
    for (int loc : locs) peaks.push_back({y[loc - 1], loc});
    // Strict comparison, used with stable sorts, leaves equal heights in the order they came in,
    // which is by location.
    auto byHeight = [](const Peak& a, const Peak& b) { return a.value > b.value; };
    // A distance of exactly 1 skips removal altogether; otherwise it would drop one of two
    // neighbouring +Inf samples. NaN and negative distances do enter, but their bounds contain no
    // peak and nothing is marked.
    if (!peaks.empty() && o.minPeakDistance != 1) {
        std::stable_sort(peaks.begin(), peaks.end(), byHeight);
        std::vector<bool> marked(peaks.size(), false);
        for (size_t i = 0; i < peaks.size(); ++i) {
            // A removed peak removes nothing itself. With peaks 5 and 4 at locations 2 and 4 and a
            // distance of 2, the 4 is marked and does not reach on to location 6.
            if (marked[i]) continue;
            for (size_t k = 0; k < peaks.size(); ++k) {
                const double li = peaks[i].location, lk = peaks[k].location;
                // Both bounds are inclusive. The two sums are rounded separately, so they are kept
                // in this form instead of comparing the absolute difference with the distance,
                // which could decide a borderline pair differently.
                if (li - o.minPeakDistance <= lk && lk <= o.minPeakDistance + li) marked[k] = true;
            }
            // With a distance of 0 or more a peak's bounds include its own location, so the loop
            // has just marked it; without this line no peak would survive.
            marked[i] = false;
        }
        std::vector<Peak> survivors;
        for (size_t i = 0; i < peaks.size(); ++i)
            if (!marked[i]) survivors.push_back(peaks[i]);
        // Survivors are in height order here, which is why the ascending case below needs a sort
        // and cannot rely on the order in which peaks were found.
        peaks = survivors;
    }
    if (!peaks.empty()) {
        if (std::string(o.sortOrder) == "descend") {
            std::stable_sort(peaks.begin(), peaks.end(), byHeight);
        } else {
            std::stable_sort(peaks.begin(), peaks.end(),
                             [](const Peak& a, const Peak& b) { return a.location < b.location; });
        }
    }
    Reference out;
    const double count = static_cast<double>(peaks.size());
    // False for NaN and Inf, which therefore keep every peak. A fraction at or above the count
    // passes for the same reason.
    if (o.nPeaks < count) {
        if (o.nPeaks >= 1 && std::floor(o.nPeaks) != o.nPeaks) {
            out.error = "QHOST:check:nonInteger";
            return out;
        }
        // The cast happens only for a whole value of at least 1 and below the count, so it is well
        // defined; 0, fractions below 1, negatives and -Inf all become 0.
        const size_t t = o.nPeaks >= 1 ? static_cast<size_t>(o.nPeaks) : 0;
        // Reaching this with one peak means nPeaks is below 1, so t is 0 and the result is an
        // error. With two or more peaks the same nPeaks gives an empty result.
        if (peaks.size() == 1 && t != 1) {
            out.error = "Vantor:FE:PotentialVectorVector";
            return out;
        }
        peaks.resize(t);
    }
    for (const Peak& p : peaks) {
        out.peaks.values.push_back(p.value);
        out.peaks.locations.push_back(p.location);
    }
    return out;
}

// Signals made of few levels (plateaus and repeats), NaNs and infinities.
std::vector<double> randomSignal(std::mt19937& rng, int n) {
    std::uniform_int_distribution<int> pick(0, 19);
    std::vector<double> x;
    for (int i = 0; i < n; ++i) {
        const int k = pick(rng);
        // Sixteen draws in twenty give one of the levels 0, 0.5, 1, 1.5 and 2; NaN, +Inf and -Inf
        // get one draw each, and the last repeats the previous sample, or gives 0 at the start.
        x.push_back(k < 16 ? (k % 5) * 0.5 : k == 16 ? NaN : k == 17 ? Inf : k == 18 ? -Inf : x.empty() ? 0 : x.back());
    }
    return x;
}

TEST_F(FindPeaksTest, MatchesAPlainStatementOfTheRulesOnRandomSignals) {
    // A fixed seed repeats the sequence of trials, so a reported trial number can be found again.
    // Adding, removing or reordering a draw changes all later trials.
    std::mt19937 rng(99);
    const double heights[] = {-Inf, 0.25, 1.0, NaN};
    const double thresholds[] = {0.0, -1.0, 0.5, 1.0, NaN, Inf};
    // The next double above 1 removes only neighbouring +Inf peaks.
    const double distances[] = {1.0, 2.0, 3.0, 2.5, 0.0, -1.0, NaN, Inf, 10.0, std::nextafter(1.0, 2.0)};
    const double counts[] = {Inf, 0.0, 1.0, 2.0, 3.0, NaN, 1.5};
    const char* orders[] = {"ascend ", "descend"};
    for (int trial = 0; trial < 3000; ++trial) {
        // The long signals have more maxima than a quarter of their samples,
        // past the room the candidate list starts with.
        std::uniform_int_distribution<int> length(0, trial < 2900 ? 40 : trial < 2995 ? 2000 : 30000);
        const std::vector<double> x = randomSignal(rng, length(rng));
        Options o;
        // Each modulus is the length of its array above and must change with it; a smaller one
        // would leave entries untested and a larger one would read past the end.
        o.minPeakHeight = heights[rng() % 4];
        o.threshold = thresholds[rng() % 6];
        o.minPeakDistance = distances[rng() % 10];
        o.nPeaks = counts[rng() % 7];
        o.sortOrder = orders[rng() % 2];
        // Worked out first because it decides whether the call is expected to succeed or to raise
        // an error; 1.5 and 0 among the counts produce both error kinds.
        const Reference want = referenceFindPeaks(x, o);
        if (want.error) {
            EXPECT_EQ(callError("FindPeaks", argsWith(x, o), 2).identifier, *want.error) << "trial " << trial;
            continue;
        }
        const Peaks got = findPeaks(x, o);
        ASSERT_TRUE(bitsEqual(want.peaks.values, got.values)) << "trial " << trial;
        ASSERT_TRUE(bitsEqual(want.peaks.locations, got.locations)) << "trial " << trial;
    }
}


// Signals for the short cuts: no +Inf sample (candidates written straight to
// the results), candidate heights that rise, fall or tie along the signal
// (peaks already in order by height, or in reverse), groups of peaks closer
// than the distance with gaps between them, plateaus, NaNs and -Inf.
std::vector<double> shortCutSignal(std::mt19937& rng, int n) {
    std::uniform_int_distribution<int> shape(0, 5), gap(1, 8), level(0, 4);
    // Drawn once per signal, so the whole signal follows one pattern of heights.
    const int kind = shape(rng);
    std::vector<double> x;
    double height = 0;
    while (static_cast<int>(x.size()) < n) {
        switch (kind) {
            case 0: height += 1; break;                   // rising peaks
            // The loop condition keeps the size below n, so this height is at least 1 and stays
            // above the low stretches.
            case 1: height = n - static_cast<double>(x.size()); break;  // falling peaks
            case 2: height = 3; break;                    // ties everywhere
            case 3: height = level(rng) * 0.5; break;     // few levels
            // Small multiples of powers of two, from 0.25 up to 20, so heights differ widely in
            // scale and remain exact.
            case 4: height = std::ldexp(1.0 + level(rng), level(rng) - 2); break;
            default: height = rng() % 3 == 0 ? -Inf : rng() % 7 == 0 ? NaN : level(rng); break;
        }
        // About one peak in four is drawn as a flat run of one to three samples.
        const int flat = rng() % 4 == 0 ? 1 + static_cast<int>(rng() % 3) : 1;
        for (int k = 0; k < flat; ++k) x.push_back(height);
        // Near groups: short gaps mostly, now and then a long one.
        const int down = rng() % 9 == 0 ? 12 + gap(rng) : gap(rng);
        // The low samples alternate between -1 and -2, so a stretch of four or more can hold small
        // maxima of its own at -1. These count when the height limit is -Inf and are filtered out
        // by limits of 0.25 and 2.
        for (int k = 0; k < down; ++k) x.push_back(rng() % 11 == 0 ? NaN : -1.0 - k % 2);
    }
    // The last round usually overshoots n; this cuts the signal to length, possibly in the middle
    // of a peak.
    x.resize(static_cast<size_t>(n));
    return x;
}

TEST_F(FindPeaksTest, ShortCutsMatchThePlainStatementOfTheRules) {
    std::mt19937 rng(4242);
    const double heights[] = {-Inf, 0.25, 2.0};
    const double thresholds[] = {0.0, 0.5, NaN, -Inf};
    const double distances[] = {1.0, 2.0, 3.0, 4.5, 7.0, 20.0, 0.0, -2.0, NaN, Inf, 1e300};
    const char* orders[] = {"ascend ", "descend"};
    for (int trial = 0; trial < 1500; ++trial) {
        std::uniform_int_distribution<int> length(0, trial < 1400 ? 60 : 5000);
        const std::vector<double> x = shortCutSignal(rng, length(rng));
        Options o;
        o.minPeakHeight = heights[rng() % 3];
        o.threshold = thresholds[rng() % 4];
        o.minPeakDistance = distances[rng() % 11];
        // Whole and at least 1, so neither error of nPeaks can arise, which the ASSERT_FALSE below
        // depends on.
        o.nPeaks = rng() % 5 == 0 ? 3.0 : Inf;
        o.sortOrder = orders[rng() % 2];
        const Reference want = referenceFindPeaks(x, o);
        ASSERT_FALSE(want.error) << "trial " << trial;
        const Peaks got = findPeaks(x, o);
        ASSERT_TRUE(bitsEqual(want.peaks.values, got.values)) << "trial " << trial;
        ASSERT_TRUE(bitsEqual(want.peaks.locations, got.locations)) << "trial " << trial;
    }
}

// Peaks three samples apart, which no distance below 2 links, and one pair
// of neighbouring +Inf samples put at every place around the four pairs
// the link check takes at a time and its tail: a distance just above 1
// removes the later of the two, a distance of 0 neither.
TEST_F(FindPeaksTest, OneLinkedPairAnywhereAmongThePeaks) {
    for (int peaks : {2, 5, 9, 14}) {
        std::vector<double> base;
        // Each peak takes three samples, so peaks sit at locations 2, 5, 8 and so on, with heights
        // 1, 2, 3 repeating.
        for (int k = 0; k < peaks; ++k) base.insert(base.end(), {0.0, 1.0 + k % 3, 0.0});
        for (size_t at = 0; at + 1 < base.size(); ++at) {
            std::vector<double> x = base;
            // Any ordinary peak right beside the pair stops being a maximum, so the two +Inf
            // samples are the only peaks one sample apart.
            x[at] = Inf;
            x[at + 1] = Inf;
            // The first value is just above 1 because exactly 1 would skip the removal step. The
            // second enters the step, but each peak then reaches only itself.
            for (double distance : {std::nextafter(1.0, 2.0), 0.0}) {
                Options o;
                o.minPeakDistance = distance;
                const Reference want = referenceFindPeaks(x, o);
                const Peaks got = findPeaks(x, o);
                ASSERT_TRUE(bitsEqual(want.peaks.values, got.values)) << peaks << " peaks, +Inf at " << at;
                ASSERT_TRUE(bitsEqual(want.peaks.locations, got.locations)) << peaks << " peaks, +Inf at " << at;
            }
        }
    }
}

// The one pass over a finite signal learns of an infinity only when it
// reads it: one put at either end, after a flat run, in the middle of one,
// or past the first blocks of the pass gives what the plain rules give.
TEST_F(FindPeaksTest, InfinityMetLateGivesThePlainResult) {
    std::mt19937 rng(7);
    std::vector<double> base;
    // Values run from -1 to 4, which gives many peaks, ties and plateaus on either side of the
    // height limit of 0.5.
    for (int k = 0; k < 9000; ++k) base.push_back(static_cast<double>(rng() % 5) - (k % 2));
    for (int k = 100; k < 104; ++k) base[static_cast<size_t>(k)] = 9.0;  // a flat run at 100 to 103
    for (double infinity : {Inf, -Inf}) {
        // Indices are 0-based: 102 and 103 fall inside the flat run, 104 just after it, and 8998
        // and 8999 are the last two samples.
        for (int at : {0, 1, 2, 103, 102, 104, 4097, 8998, 8999}) {
            // A fresh copy each time, so every signal holds exactly one infinity.
            std::vector<double> x = base;
            x[static_cast<size_t>(at)] = infinity;
            Options o;
            o.minPeakHeight = 0.5;
            // Also deletes plateau peaks, whose rise is 0, so a flat run must be recognised as
            // such and not reported as an ordinary peak.
            o.threshold = 0.5;
            o.minPeakDistance = 3;
            const Reference want = referenceFindPeaks(x, o);
            const Peaks got = findPeaks(x, o);
            ASSERT_TRUE(bitsEqual(want.peaks.values, got.values)) << infinity << " at " << at;
            ASSERT_TRUE(bitsEqual(want.peaks.locations, got.locations)) << infinity << " at " << at;
        }
    }
}

}  // namespace
}  // namespace quillet::test
