// The adapters' import checks: every input of every entry point refuses the
// wrong class, a complex value and the wrong size, naming the argument; the
// caller's arrays never change; nothing leaks.
#include "support/expected_entry_points.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// Puts one bad or extreme value at a time into an otherwise good argument list and checks how the
// call answers. The table pairs each input with a form, and the form decides both the bad value
// that is made and the class or size text that the report must quote. The refusal tests walk the
// table, take fresh arguments from argsFor, replace the one at index and read the error report.
// The last two tests look at calls that get past the import: short columns must not be refused
// there, and successful calls must leave their inputs as they were.
enum class Form { Column, Double, Logical, Fixed, Chars };

// One input of one entry point. The index counts from 0 in the list that argsFor returns, and name
// is the text that the error must give for the argument.
struct Input {
    const char* entry;
    int index;
    const char* name;
    Form form;
    int32_t k;  // fixed rows and characters: the exact width
};

// A new input needs a row here to be covered, because the refusal tests and the short-column test
// take their cases from this table alone. Forms without a fixed width carry k = 0.
const Input inputs[] = {
    {"FindPeaks", 0, "X", Form::Column, 0},           {"FindPeaks", 1, "varargin_1", Form::Chars, 7},
    {"FindPeaks", 2, "varargin_2", Form::Chars, 7},   {"FindPeaks", 3, "varargin_3", Form::Chars, 9},
    {"FindPeaks", 4, "varargin_4", Form::Double, 0},  {"FindPeaks", 5, "varargin_5", Form::Chars, 13},
    {"FindPeaks", 6, "varargin_6", Form::Double, 0},  {"FindPeaks", 7, "varargin_7", Form::Chars, 15},
    {"FindPeaks", 8, "varargin_8", Form::Double, 0},  {"FindPeaks", 9, "varargin_9", Form::Chars, 6},
    {"FindPeaks", 10, "varargin_10", Form::Double, 0},
    {"BilevelMetrics", 0, "x", Form::Column, 0},      {"BilevelMetrics", 1, "t", Form::Column, 0},
    {"BilevelMetrics", 2, "enableAutoLevel", Form::Logical, 0},
    {"BilevelMetrics", 3, "stateLevels", Form::Fixed, 2},
    {"BilevelMetrics", 4, "pctTol", Form::Double, 0},
    {"BilevelMetrics", 5, "pctRefLevels", Form::Fixed, 3},
    {"BilevelMetrics", 6, "settlingSeekDuration", Form::Double, 0},
    {"BilevelMetrics", 7, "xLim", Form::Fixed, 2},
    {"BilevelMetrics", 8, "enableAberrations", Form::Logical, 0},
    {"BilevelMetrics", 9, "enableCycles", Form::Logical, 0},
    {"BilevelMetrics", 10, "enableMeasureLines", Form::Logical, 0},
    {"BilevelMetrics", 11, "numMeasLines", Form::Double, 0},
    {"computeChannelPower", 0, "Pxx", Form::Column, 0}, {"computeChannelPower", 1, "f", Form::Column, 0},
    {"computeChannelPower", 2, "f1", Form::Double, 0},  {"computeChannelPower", 3, "f2", Form::Double, 0},
    {"OBW", 0, "Pxx", Form::Column, 0},  {"OBW", 1, "f", Form::Column, 0},  {"OBW", 2, "f1", Form::Double, 0},
    {"OBW", 3, "f2", Form::Double, 0},   {"OBW", 4, "pctObw", Form::Double, 0},
    {"ACPR", 0, "Pxx", Form::Column, 0}, {"ACPR", 1, "f", Form::Column, 0},
    {"ACPR", 2, "chanCtr", Form::Double, 0}, {"ACPR", 3, "offsets", Form::Column, 0},
    {"ACPR", 4, "nOffsets", Form::Double, 0}, {"ACPR", 5, "adjWidth", Form::Double, 0},
    {"ACPR", 6, "filtShape", Form::Double, 0}, {"ACPR", 7, "filtCoeff", Form::Double, 0},
    {"ACPR", 8, "chanWidth", Form::Double, 0},
    {"HarmonicDistortion", 0, "xdata", Form::Column, 0}, {"HarmonicDistortion", 1, "ydata", Form::Column, 0},
    {"HarmonicDistortion", 2, "rbw", Form::Double, 0},
    {"HarmonicDistortion", 3, "isPowerSpec", Form::Logical, 0},
    {"HarmonicDistortion", 4, "isDecibelUnit", Form::Logical, 0},
    {"HarmonicDistortion", 5, "isTwoSided", Form::Logical, 0},
    {"HarmonicDistortion", 6, "numHarmonics", Form::Double, 0},
    {"ImodDistortion", 0, "xdata", Form::Column, 0}, {"ImodDistortion", 1, "ydata", Form::Column, 0},
    {"ImodDistortion", 2, "rbw", Form::Double, 0}, {"ImodDistortion", 3, "isPowerSpec", Form::Logical, 0},
    {"ImodDistortion", 4, "isDecibelUnit", Form::Logical, 0},
    {"ImodDistortion", 5, "isTwoSided", Form::Logical, 0},
    {"Statistics", 0, "lineXData", Form::Column, 0}, {"Statistics", 1, "lineYData", Form::Column, 0},
};

// Column, Double and Fixed all fall to the default, since they differ in size but share the class
// double.
const char* expectedClass(Form form) {
    switch (form) {
        case Form::Logical: return "logical";
        case Form::Chars: return "char";
        default: return "double";
    }
}

// A value of the right class and the wrong size, with the extents the
// message must quote.
ArrayPtr wrongSize(const Input& input, std::string* expected) {
    switch (input.form) {
        // A 1x3 row fails on its second extent. The row count of a column is free, which is why
        // the expected text is Nx1 and not a number.
        case Form::Column: *expected = "Nx1"; return row({1.0, 2.0, 3.0});
        case Form::Double: *expected = "1x1"; return row({1.0, 2.0});
        case Form::Logical: *expected = "1x1"; return host::newLogicalMatrix(2, 1);
        // One element too many: k = 3 makes a 1x4 row, and the message must quote 1x3.
        case Form::Fixed: *expected = "1x" + std::to_string(input.k); return row(std::vector<double>(input.k + 1, 0.0));
        // One character too few: k = 7 makes six characters, and the message must quote 1x7. A k
        // of 0 would wrap the length here, so Chars rows need k of at least 1.
        case Form::Chars: *expected = "1x" + std::to_string(input.k); return chars(std::string(input.k - 1, 'a'));
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return nullptr;
}

// Numeric forms get a logical; Logical and Chars get a double. For Chars the 1x1 double also has
// the wrong size, so the test that uses it passes only if the class is checked before the size.
ArrayPtr wrongClass(const Input& input) {
    return input.form == Form::Double || input.form == Form::Column || input.form == Form::Fixed ? logical(true)
                                                                                                 : scalar(1.0);
}

class AdapterImportTest : public LeakCheckedTest {};

TEST_F(AdapterImportTest, WrongClassIsRefusedNamingTheArgument) {
    for (const Input& input : inputs) {
        // Made anew for each row, so that the replaced argument is the only wrong one in the call.
        auto args = argsFor(input.entry);
        args[static_cast<size_t>(input.index)] = wrongClass(input);
        const auto report = callError(input.entry, args, 1);
        EXPECT_EQ(report.identifier, "QHOST:import:wrongClass") << input.entry << " " << input.name;
        // The report carries three arguments, of which the first two are compared: the argument's
        // name and the class it should have had. The count is asserted first because the lines
        // below index into the list.
        ASSERT_EQ(report.arguments.size(), 3u);
        EXPECT_EQ(std::get<std::string>(report.arguments[0]), input.name);
        EXPECT_EQ(std::get<std::string>(report.arguments[1]), expectedClass(input.form));
        // The finished message must hold both names, so that a reader can tell which input of
        // which entry point was refused.
        EXPECT_NE(report.message.find(input.entry), std::string::npos) << report.message;
        EXPECT_NE(report.message.find(input.name), std::string::npos) << report.message;
    }
}

TEST_F(AdapterImportTest, WrongSizeIsRefusedNamingTheArgumentAndTheExpectedSize) {
    for (const Input& input : inputs) {
        auto args = argsFor(input.entry);
        std::string expected;
        args[static_cast<size_t>(input.index)] = wrongSize(input, &expected);
        const auto report = callError(input.entry, args, 1);
        EXPECT_EQ(report.identifier, "QHOST:import:wrongSize") << input.entry << " " << input.name;
        ASSERT_EQ(report.arguments.size(), 3u);
        EXPECT_EQ(std::get<std::string>(report.arguments[0]), input.name);
        // Compares the size as text, for example 1x1 for a Double input that was given a 1x2 row.
        EXPECT_EQ(std::get<std::string>(report.arguments[1]), expected) << input.name;
    }
}

TEST_F(AdapterImportTest, ComplexNumericInputsAreRefused) {
    for (const Input& input : inputs) {
        // Complex values exist only for numeric arrays, so Logical and Chars rows are skipped.
        if (input.form != Form::Column && input.form != Form::Double && input.form != Form::Fixed) continue;
        auto args = argsFor(input.entry);
        // The size is right for the form, 3x1 for a column, 1xk for fixed and 1x1 for a double, so
        // complexity is the only thing left to refuse.
        args[static_cast<size_t>(input.index)] =
            host::newComplexMatrix(input.form == Form::Column ? 3 : 1, input.form == Form::Fixed ? input.k : 1);
        const auto report = callError(input.entry, args, 1);
        EXPECT_EQ(report.identifier, "QHOST:import:complexInput") << input.entry << " " << input.name;
        EXPECT_EQ(report.arguments, (std::vector<host::MessageValue>{std::string(input.name)}));
    }
}

TEST_F(AdapterImportTest, EmptyAndOneElementColumnsAreAccepted) {
    for (const Input& input : inputs) {
        if (input.form != Form::Column) continue;
        // 0x1 and 1x1 both fit Nx1, the lower end of what the import must take.
        for (int32_t rows : {0, 1}) {
            auto args = argsFor(input.entry);
            args[static_cast<size_t>(input.index)] = host::newDoubleMatrix(rows, 1);
            try {
                // A call that returns has passed; its results are dropped unread.
                call(input.entry, args, 1);
            } catch (const host::CallError& error) {
                // A computation may refuse an empty vector, or a length the
                // other inputs do not have; the import never does: a refusal
                // is raised past the adapter, in the computation.
                const host::ErrorReport& report = error.report();
                // rfind with position 0 can match only at the start, so npos means that the
                // identifier does not begin with the import prefix.
                EXPECT_EQ(report.identifier.rfind("QHOST:import", 0), std::string::npos)
                    << input.entry << " " << input.name << " " << rows << "x1: " << error.what();
                // Needed before front(), which is undefined on an empty list.
                ASSERT_FALSE(report.sites.empty());
                // The first site must not lie under gateway/. This catches a refusal raised in the
                // adapter under an identifier without the import prefix.
                EXPECT_EQ(report.sites.front().find(" at gateway/"), std::string::npos)
                    << input.entry << " " << input.name << " " << rows << "x1: " << report.sites.front();
            }
        }
    }
}

// Each call succeeds and writes into its private copies: stateLevels of
// BilevelMetrics, ydata of the distortion measurements, FindPeaks' signal
// once it holds an infinity.
TEST_F(AdapterImportTest, CallersArraysNeverChange) {
    for (const ExpectedEntryPoint& expected : expectedEntryPoints) {
        const char* entry = expected.name;
        auto args = std::string(entry) == "FindPeaks" ? findPeaksArgs({0, INFINITY, 0, 3, -INFINITY, 1, 0})
                                                      : argsFor(entry);
        // Holds one entry for each argument, empty for those that are not double, so that
        // before[i] and args[i] stay in step.
        std::vector<std::vector<double>> before;
        for (const ArrayPtr& arg : args)
            before.push_back(host::arrayClass(arg.get()) == HostClass::Double ? host::doubleValues(arg.get())
                                                                              : std::vector<double>{});
        auto results = call(entry, args, 1);
        for (size_t i = 0; i < args.size(); ++i) {
            if (host::arrayClass(args[i].get()) != HostClass::Double) continue;
            EXPECT_TRUE(bitsEqual(before[i], host::doubleValues(args[i].get()))) << entry << " input " << i;
            // Compares each result's buffer with each double input's, since equal values alone
            // would not show that a result shares the caller's memory.
            for (const ArrayPtr& result : results)
                EXPECT_NE(host::doubleData(result.get()), host::doubleData(args[i].get())) << entry;
        }
    }
}

}  // namespace
}  // namespace quillet::test
