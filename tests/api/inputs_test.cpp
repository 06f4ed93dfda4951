// Inputs built from C++ values reach the module with the class and extents
// they stand for: the host's import check of lineXData reports what it got,
// and a fitting input is measured. The caller's data never changes.
#include <cmath>
#include <functional>

#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// Most tests here call an entry point by name through quillet::call and learn from the thrown
// report, or from the results, how an argument arrived. One test goes through the functions by
// meaning instead, which check their options before a call and throw OptionError, and another
// looks at argument builders that throw std::invalid_argument. The last test compares the caller's
// vectors before and after each entry point runs.
class ApiInputsTest : public LeakCheckedTest {};

// Passes lineXData as the first argument beside a valid one-element y, so that an import error can
// only come from lineXData. If the call succeeds, the failure is recorded and an empty report goes
// back, whose empty identifier then fails the caller's comparison as well.
ErrorReport statisticsError(const Arg& lineXData) {
    const std::vector<double> y{1.0};
    std::vector<Arg> args;
    args.push_back(lineXData);
    args.push_back(Arg(y));
    try {
        quillet::call("Statistics", args, 1);
    } catch (const Error& error) {
        return error.report();
    }
    ADD_FAILURE() << "Statistics accepted the input";
    return {};
}

TEST_F(ApiInputsTest, EachKindOfInputHasItsClassAndExtents) {
    const std::vector<double> three{1.0, 2.0, 3.0};
    // Six values fill the 2x3 matrix below, so its element count fits and only its shape can be
    // refused.
    const double raw[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        Arg arg;
        const char* identifier;
        std::vector<host::MessageValue> arguments;
    };
    // The expected arguments are the input's name, what was wanted and what arrived. "abc" is
    // wrong twice, as char and as 1x3, yet the report is wrongClass, so the class is checked
    // before the extents. The 2x1 logicals have a fitting shape and fail on class alone, while the
    // three double cases fail on shape alone.
    const Case cases[] = {
        {"bool", Arg(true), "QHOST:import:wrongClass", {"lineXData", "double", "logical"}},
        {"text", Arg("abc"), "QHOST:import:wrongClass", {"lineXData", "double", "char"}},
        {"std::string", Arg(std::string("ab")), "QHOST:import:wrongClass", {"lineXData", "double", "char"}},
        {"lent text", quillet::charRow("abc"), "QHOST:import:wrongClass", {"lineXData", "double", "char"}},
        {"logicals", quillet::logicals(2, 1, {1, 0}), "QHOST:import:wrongClass", {"lineXData", "double", "logical"}},
        {"row", quillet::row(three), "QHOST:import:wrongSize", {"lineXData", "Nx1", "1x3"}},
        {"matrix", quillet::matrix(2, 3, raw), "QHOST:import:wrongSize", {"lineXData", "Nx1", "2x3"}},
        {"Matrix", Arg(Matrix{3, 2, {1, 2, 3, 4, 5, 6}}), "QHOST:import:wrongSize", {"lineXData", "Nx1", "3x2"}},
    };
    for (const Case& c : cases) {
        const ErrorReport report = statisticsError(c.arg);
        EXPECT_EQ(report.identifier, c.identifier) << c.what;
        EXPECT_EQ(report.arguments, c.arguments) << c.what;
    }
}

// The same three-sample line is passed as lent, moved, pointer-and-count and matrix input, and
// each must give the same answer: y {1, 3, 2} has its maximum 3 at index 1, where x holds 20.
TEST_F(ApiInputsTest, ColumnsAndScalarsAreMeasured) {
    const std::vector<double> x{10, 20, 30};
    const std::vector<double> y{1, 3, 2};
    const double xRaw[3] = {10, 20, 30};
    struct Case {
        const char* what;
        Arg x;
        Arg y;
        double xAtMax;
        double yMax;
    };
    // In the last two cases the line has a single sample, so the maximum is that sample: x 5 and y
    // -2.5 come back unchanged. The int case passes the double class check only because Arg turns
    // 7 and 4 into doubles.
    const Case cases[] = {
        {"lent vectors", Arg(x), Arg(y), 20, 3},
        {"moved vectors", Arg(std::vector<double>{10, 20, 30}), Arg(std::vector<double>{1, 3, 2}), 20, 3},
        {"pointer and count", quillet::column(xRaw, 3), Arg(y), 20, 3},
        {"Nx1 matrix", quillet::matrix(3, 1, xRaw), Arg(Matrix{3, 1, {1, 3, 2}}), 20, 3},
        {"1x1 double as a column", Arg(5.0), Arg(-2.5), 5, -2.5},
        {"int as double", Arg(7), Arg(4), 7, 4},
    };
    for (const Case& c : cases) {
        std::vector<Arg> args;
        args.push_back(c.x);
        args.push_back(c.y);
        // Three results are requested because the x position of the maximum is the third, after
        // the maximum and the minimum of y.
        const std::vector<Value> r = quillet::call("Statistics", args, 3);
        EXPECT_EQ(scalarOf(r[0]), c.yMax) << c.what;
        EXPECT_EQ(scalarOf(r[2]), c.xAtMax) << c.what;
    }
}

// Lent characters reach the module as copied ones do: the same peaks in the
// same order, the same size check.
TEST_F(ApiInputsTest, LentTextIsReadAsCopiedTextIs) {
    const std::vector<double> x{0, 2, 0, 5, 0, 3, 0};
    // These are named variables because matrix() takes a pointer to its values, and they have to
    // live until the calls below are done. With no height limit, no count limit and peaks two
    // samples apart, the peaks 2, 5 and 3 all remain to be sorted.
    const double threshold = 0.0, height = -INFINITY, distance = 1.0, count = INFINITY;
    const auto peaks = [&](const Arg& sortName, const Arg& sortOrder) {
        std::vector<Arg> args{Arg(x), sortName, sortOrder, Arg("Threshold"), matrix(1, 1, &threshold),
                              Arg("MinPeakHeight"), matrix(1, 1, &height), Arg("MinPeakDistance"),
                              matrix(1, 1, &distance), Arg("NPeaks"), matrix(1, 1, &count)};
        return quillet::call("FindPeaks", args, 2);
    };
    // The trailing blank in "ascend " is deliberate: the sort order has to be 1x7, the length of
    // "descend".
    for (const char* order : {"descend", "ascend "}) {
        const std::vector<Value> copied = peaks(Arg("SortStr"), Arg(order));
        const std::vector<Value> lent = peaks(charRow("SortStr"), charRow(order));
        // Stops the test before lent[0] and lent[1] are read if the call gave another number of
        // results.
        ASSERT_EQ(lent.size(), 2u);
        EXPECT_TRUE(bitsEqual(copied[0].numbers, lent[0].numbers)) << order;
        EXPECT_TRUE(bitsEqual(copied[1].numbers, lent[1].numbers)) << order;
    }
    // With six characters the lent text must fail on its extents, which shows that its length
    // arrives with it. The report calls the sort order varargin_2 because it is the second
    // argument after x.
    try {
        peaks(charRow("SortStr"), charRow("descen"));
        ADD_FAILURE() << "a sort order of six characters was accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.identifier(), "QHOST:import:wrongSize");
        EXPECT_EQ(error.arguments(), (std::vector<MessageValue>{"varargin_2", "1x7", "1x6"}));
    }
}

TEST_F(ApiInputsTest, AnEmptyVectorIsAnEmptyColumn) {
    const std::vector<double> empty;
    try {
        // The identifier tells the two possible refusals apart: a QHOST:import one would mean that
        // the empty vector arrived with the wrong class or extents.
        quillet::call("Statistics", {empty, empty}, 1);
        ADD_FAILURE() << "Statistics of an empty line succeeded";
    } catch (const Error& error) {
        // Both 0x1 columns passed the import checks; the measurement refused.
        EXPECT_EQ(error.identifier(), "Vantor:toolbox:vek_min_or_max_varDimZero");
    }
}

// More samples than a host array holds are refused by name before anything
// is allocated or read: the views below lend one double.
TEST_F(ApiInputsTest, FunctionsByMeaningRefuseMoreThanAHostArrayHolds) {
    const double one[1] = {0.0};
    // The count is 2147483653, six above the limit of 2147483647. Only one double stands behind
    // it, so a function that read the samples before checking the count would run past the array.
    const Samples huge(one, (std::size_t{1} << 31) + 5);
    const std::vector<double> two{1, 2};
    // Where several arguments are too long, the key shows which one is checked first: y before x
    // in statistics(), x in bilevelMetrics(), pxx in the power functions. The acpr case passes
    // short spectra so that the check of offsets is reached.
    const struct {
        std::function<void()> call;
        const char* key;
    } cases[] = {
        {[&] { statistics(huge); }, "y"},
        {[&] { statistics(huge, huge); }, "y"},
        {[&] { bilevelMetrics(huge); }, "x"},
        {[&] { bilevelMetrics(huge, 1e-9); }, "x"},
        {[&] { bilevelMetrics(huge, huge); }, "x"},
        {[&] { channelPower(huge, huge, 1, 2); }, "pxx"},
        {[&] { obw(huge, huge, 1, 2); }, "pxx"},
        {[&] { acpr(two, two, 1, huge, 1, 1); }, "offsets"},
        {[&] { harmonicDistortion(huge, huge, 1); }, "y"},
        {[&] { imodDistortion(huge, huge, 1); }, "y"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "accepted for " << c.key;
        } catch (const OptionError& error) {
            // key() names the argument and rule() gives the broken rule without that name, so one
            // text serves all cases.
            EXPECT_EQ(error.key(), c.key);
            EXPECT_EQ(error.rule(), "hold at most 2147483647 elements, not 2147483653");
        }
    }
}

TEST_F(ApiInputsTest, MismatchedArgumentsAreRefusedBeforeAnyCall) {
    const double raw[2] = {1, 2};
    // A 2x2 matrix needs four values and gets three; the logicals below need two and get one. Both
    // counts are compared with the extents when the argument is built.
    EXPECT_THROW(Arg(Matrix{2, 2, {1, 2, 3}}), std::invalid_argument);
    EXPECT_THROW(logicals(1, 2, {1}), std::invalid_argument);
    EXPECT_THROW(matrix(-1, 2, raw), std::invalid_argument);
    // The two inputs are acceptable, so only the number of results can be at fault: one above
    // MaxResults here, below zero on the next line.
    EXPECT_THROW(quillet::call("Statistics", {1.0, 2.0}, MaxResults + 1), std::invalid_argument);
    EXPECT_THROW(quillet::call("Statistics", {1.0, 2.0}, -1), std::invalid_argument);
}

// Every entry point, with lent columns and rows on which it succeeds, leaves
// the caller's values as they were, also those the module works on in
// private copies: the signal FindPeaks replaces infinities in, stateLevels
// that BilevelMetrics returns as its first result, and ydata that the
// distortion measurements turn into a one-sided spectrum and clear peaks in.
TEST_F(ApiInputsTest, LentInputsNeverChange) {
    // The infinities and the NaN matter here: the infinities are what FindPeaks replaces in its
    // working copy, and the NaN makes a comparison by bits necessary, since NaN never equals
    // itself.
    const std::vector<double> peaks{0.0, INFINITY, 1.0, -INFINITY, 4.0, NAN, 2.0, 3.0, 0.5, 0.0};
    const std::vector<double> pulse{0, 0, 1, 1, 0, 0};
    const std::vector<double> times{0, 1, 2, 3, 4, 5};
    const double levels[2] = {0.0, 1.0};
    // A flat floor of 1e-6 on bins at 0 to 15, with a strong line at 2 and weaker ones at 4 and 6,
    // twice and three times its frequency, gives the distortion entries something to measure. The
    // bins are evenly spaced and increasing.
    std::vector<double> spectrum(16, 1e-6), freqs(16);
    for (size_t k = 0; k < freqs.size(); ++k) freqs[k] = static_cast<double>(k);
    spectrum[0] = 0.5;
    spectrum[2] = 1.0;
    spectrum[4] = 0.01;
    spectrum[5] = 0.02;
    spectrum[6] = 0.001;
    struct Case {
        const char* entry;
        std::vector<Arg> args;
        int32_t nargout;
    };
    const Case cases[] = {
        {"FindPeaks", {peaks, "SortStr", "descend", "Threshold", 0.0, "MinPeakHeight", -INFINITY,
                       "MinPeakDistance", 2.0, "NPeaks", INFINITY}, 2},
        {"BilevelMetrics", {pulse, times, true, quillet::matrix(1, 2, levels), 2.0, quillet::row({10, 50, 90}), 0.0,
                            quillet::row({0, 5}), true, true, true, 15.0}, 5},
        {"Statistics", {freqs, spectrum}, 8},
        {"HarmonicDistortion", {freqs, spectrum, 1.0, true, false, false, 3.0}, 6},
        {"ImodDistortion", {freqs, spectrum, 1.0, true, false, false}, 5},
        {"computeChannelPower", {spectrum, freqs, 1.0, 3.0}, 5},
        {"OBW", {spectrum, freqs, 0.0, 15.0, 99.0}, 3},
        {"ACPR", {spectrum, freqs, 2.0, std::vector<double>{4.0}, 1.0, 1.0, 0.0, 0.0, 1.0}, 2},
    };
    // These are copies taken before the first call. The order of the list gives the number in the
    // failure text: input 3, for example, is levels.
    const std::vector<std::vector<double>> lent{peaks, pulse, times, {levels[0], levels[1]}, spectrum, freqs};
    for (const Case& c : cases) {
        quillet::call(c.entry, c.args, c.nargout);
        // Copied again after each call, so that a difference is reported under the entry that
        // caused it.
        const std::vector<std::vector<double>> after{peaks, pulse, times, {levels[0], levels[1]}, spectrum, freqs};
        for (size_t i = 0; i < lent.size(); ++i) EXPECT_TRUE(bitsEqual(lent[i], after[i])) << c.entry << " input " << i;
        if (HasFailure()) break;  // the entries after it would see the same change
    }
}

}  // namespace
}  // namespace quillet::test
