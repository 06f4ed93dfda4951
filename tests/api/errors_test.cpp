// A failed call throws quillet::Error with the identifier, the typed
// arguments and the message of the host's report; nothing leaks and the
// next call works.
#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiErrorsTest : public LeakCheckedTest {};

TEST_F(ApiErrorsTest, ErrorsCarryIdentifierArgumentsAndMessage) {
    const std::vector<double> x{1, 2}, y{3, 4}, empty;
    struct Case {
        const char* what;
        std::string entry;
        std::vector<Arg> args;
        int32_t nargout;
        const char* identifier;
        std::vector<host::MessageValue> arguments;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* what, std::string entry, std::initializer_list<const Arg*> args,
                         int32_t nargout, const char* identifier, std::vector<host::MessageValue> arguments) {
        Case c{what, std::move(entry), {}, nargout, identifier, std::move(arguments)};
        for (const Arg* arg : args) c.args.push_back(*arg);
        cases.push_back(std::move(c));
    };
    const Arg ax(x), ay(y), aempty(empty), text("lineXData");
    add("one input short", "Statistics", {&ax}, 1, "VEKRT:runTime:WrongNumberOfInputs", {2, "Statistics"});
    add("nine results", "Statistics", {&ax, &ay}, 9, "VEKRT:runTime:TooManyOutputArguments", {"Statistics"});
    add("unknown name", "Nope", {}, 1, "QHOST:dispatch:unknownEntryPoint", {"Nope"});
    add("char as a column", "Statistics", {&text, &ay}, 1, "QHOST:import:wrongClass",
        {"lineXData", "double", "char"});
    add("empty line", "Statistics", {&ax, &aempty}, 1, "Vantor:toolbox:vek_min_or_max_varDimZero", {});
    add("x shorter than the position of the maximum", "Statistics", {&aempty, &ay}, 1,
        "QHOST:check:indexOutOfRange", {2, 1, 0});
    for (const Case& c : cases) {
        try {
            quillet::call(c.entry, c.args, c.nargout);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.identifier(), c.identifier) << c.what;
            EXPECT_EQ(error.arguments(), c.arguments) << c.what;
            EXPECT_EQ(error.report().message, error.what()) << c.what;
            EXPECT_FALSE(std::string(error.what()).empty()) << c.what;
            EXPECT_FALSE(error.interrupted()) << c.what;
        }
        EXPECT_EQ(scalarOf(quillet::call("Statistics", {x, y}, 1)[0]), 4.0) << "after " << c.what;
    }
}

// Our host's report is the record Error holds, one type from the raise to
// the front ends: nothing of it is left behind on the way.
static_assert(std::is_same_v<host::ErrorReport, ErrorReport>);

TEST_F(ApiErrorsTest, ErrorHoldsTheHostsReportWhole) {
    const std::vector<double> x{1, 2}, empty;
    std::vector<ArrayPtr> args;
    args.push_back(col(x));
    args.push_back(col(empty));
    const host::ErrorReport expected = callError("Statistics", args, 1);
    try {
        quillet::call("Statistics", {x, empty}, 1);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.report().identifier, expected.identifier);
        EXPECT_EQ(error.report().arguments, expected.arguments);
        EXPECT_EQ(error.report().message, expected.message);
        EXPECT_EQ(error.report().sites, expected.sites);
        EXPECT_FALSE(expected.sites.empty());
    }
}

// A failure the function by meaning cannot tell beforehand reaches its
// caller as the entry point's Error: here bins spaced unevenly give a
// channel a negative power.
TEST_F(ApiErrorsTest, ConvenienceFunctionsThrowTheSameErrors) {
    try {
        acpr({1, 1, 1, 1, 1}, {0, 1, 5, 6, 6.5}, 5.0, {0.5}, 0.25, 0.25);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.identifier(), "Vantor:toolbox:ElFunDomainError");
    }
}

}  // namespace
}  // namespace quillet::test
