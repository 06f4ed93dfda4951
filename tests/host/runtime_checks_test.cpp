// The run-time checks: each failure raises its identifier with its
// arguments in order, reports the chain of sites, and stops the call.
#include <cmath>

#include "runtime/runtime_checks.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

using Body = std::function<void(const CallContext*)>;
using Args = std::vector<host::MessageValue>;

// Each case pairs a body that must fail with the report it must leave. kernelError runs the body
// as a kernel call and hands back the error report, and the loop below compares that report with
// the case's identifier and arguments.
struct Case {
    const char* what;
    Body body;
    const char* identifier;
    Args arguments;
};

TEST(RuntimeChecks, FailuresRaiseTheirIdentifiersWithArguments) {
    // Arguments are compared by type as well as value, so the table spells out the form each check
    // reports. Index and size comparisons give plain integers, such as 4, 1, 3 for value, lower
    // bound and upper bound. The checks on doubles and the size product give text, such as "1.5"
    // or "65536". The product case is the smallest overflow by powers of two: 65536 * 32768 is
    // 2147483648, one more than INT32_MAX.
    const Case cases[] = {
        {"index one past the end", [](const CallContext* c) { checkIndex(c, 4, 1, 3, QUILLET_SITE("v")); },
         "QHOST:check:indexOutOfRange", Args{4, 1, 3}},
        {"index zero", [](const CallContext* c) { checkIndex(c, 0, 1, 3, QUILLET_SITE("v")); },
         "QHOST:check:indexOutOfRange", Args{0, 1, 3}},
        {"fraction", [](const CallContext* c) { checkInteger(c, 1.5, QUILLET_SITE("n")); }, "QHOST:check:nonInteger",
         Args{std::string("1.5")}},
        {"NaN integer", [](const CallContext* c) { checkInteger(c, NAN, QUILLET_SITE("n")); },
         "QHOST:check:nonInteger", Args{std::string("nan")}},
        {"negative", [](const CallContext* c) { checkNonNegative(c, -0.5, QUILLET_SITE("n")); },
         "QHOST:check:negative", Args{std::string("-0.5")}},
        {"NaN non-negative", [](const CallContext* c) { checkNonNegative(c, NAN, QUILLET_SITE("n")); },
         "QHOST:check:negative", Args{std::string("nan")}},
        {"size equality", [](const CallContext* c) { checkSizeEqual(c, 3, 4, QUILLET_SITE("v")); },
         "QHOST:check:sizeMismatch", Args{3, 4}},
        {"sub-assignment", [](const CallContext* c) { checkSubAssignSize(c, 2, 5, QUILLET_SITE("v")); },
         "QHOST:check:subAssignMismatch", Args{2, 5}},
        {"zero loop step", [](const CallContext* c) { checkLoopRange(c, 1.0, 0.0, 5.0, QUILLET_SITE("k")); },
         "QHOST:check:loopRange", Args{std::string("1"), std::string("0"), std::string("5")}},
        {"size product", [](const CallContext* c) { sizeMul(c, 65536, 32768, QUILLET_SITE("v")); },
         "QHOST:check:sizeOverflow", Args{std::string("65536"), std::string("32768")}},
        {"loop bound", [](const CallContext* c) { checkForLoopBound(c, INT32_MAX, QUILLET_SITE("k")); },
         "Vantor:toolbox:int_forloop_overflow", Args{std::string("int32")}},
        {"assertion", [](const CallContext* c) { assertInvariant(c, false, QUILLET_SITE("v")); },
         "Vantor:builtins:AssertionFailed", Args{}},
        {"vector selection", [](const CallContext* c) { checkVectorSelection(c, 1, 2, QUILLET_SITE("v")); },
         "Vantor:FE:PotentialVectorVector", Args{}},
        {"matrix selection", [](const CallContext* c) { checkMatrixSelection(c, 1, 0, QUILLET_SITE("v")); },
         "Vantor:FE:PotentialMatrixMatrix", Args{}},
        {"interrupt",
         [](const CallContext* c) {
             // The request has to be made inside the body: one made before the call starts does
             // not stop it, as the last test of this file shows.
             host::requestInterrupt();
             pollInterruptFlag(c);
         },
         "QHOST:runtime:interrupted", Args{}},
    };
    for (const Case& c : cases) {
        const auto report = kernelError(c.body);
        EXPECT_EQ(report.identifier, c.identifier) << c.what;
        EXPECT_EQ(report.arguments, c.arguments) << c.what;
        // The wording is left open; only an empty message fails here.
        EXPECT_FALSE(report.message.empty()) << c.what;
    }
}

// These are the values right beside the failing ones. A check that wrongly raises ends the body
// with an error, so most lines need no expectation of their own.
TEST(RuntimeChecks, PassingChecksReturn) {
    runKernel([](const CallContext* c) {
        EXPECT_EQ(checkIndex(c, 3, 1, 3, QUILLET_SITE("v")), 3);
        checkInteger(c, -4.0, QUILLET_SITE("n"));
        // Infinity counts as an integer here, whereas NaN is refused in the table above.
        checkInteger(c, INFINITY, QUILLET_SITE("n"));
        checkNonNegative(c, 0.0, QUILLET_SITE("n"));
        // Negative zero compares equal to zero, so it is not negative for this check.
        checkNonNegative(c, -0.0, QUILLET_SITE("n"));
        checkSizeEqual(c, 0, 0, QUILLET_SITE("v"));
        // The range counts down from 5 to 1. A negative step is valid; it is the zero step that
        // raises.
        checkLoopRange(c, 5.0, -1.0, 1.0, QUILLET_SITE("k"));
        // 46340 is the largest int32 whose square fits: 46341 * 46341 is 2147488281, above
        // 2147483647.
        EXPECT_EQ(sizeMul(c, 46340, 46340, QUILLET_SITE("v")), 2147395600);
        // This is the largest bound accepted. With INT32_MAX itself, an int32 counter could not
        // step past the bound without overflowing.
        checkForLoopBound(c, INT32_MAX - 1, QUILLET_SITE("k"));
        checkVectorSelection(c, 1, 1, QUILLET_SITE("v"));
        checkVectorSelection(c, 3, 2, QUILLET_SITE("v"));
        pollInterruptFlag(c);
    });
}

// Sites run from the innermost outwards: the failing check, the site that childContext recorded
// for the nested call, then the host's entry. The child context lives on the stack of the body and
// links to ctx, so the chain has to be read while the error is being raised.
TEST(RuntimeChecks, TheReportCarriesTheChainOfSites) {
    const auto report = kernelError([](const CallContext* ctx) {
        const CallContext inner = childContext(ctx, QUILLET_SITE("innerCall"));
        checkIndex(&inner, 9, 1, 2, QUILLET_SITE("samples"));
    });
    // This stops the test when the chain is shorter, before the lines below index into it.
    ASSERT_EQ(report.sites.size(), 3u);
    EXPECT_NE(report.sites[0].find("samples"), std::string::npos) << report.sites[0];
    EXPECT_NE(report.sites[1].find("innerCall"), std::string::npos) << report.sites[1];
    EXPECT_NE(report.sites[2].find("runHostCall"), std::string::npos) << report.sites[2];
}

TEST(RuntimeChecks, AnInterruptBetweenCallsDoesNotStopTheNextOne) {
    host::requestInterrupt();
    runKernel([](const CallContext* c) { pollInterruptFlag(c); });
}

}  // namespace
}  // namespace quillet::test
