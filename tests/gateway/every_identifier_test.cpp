// Every message identifier of the two tables is raised by some fault (but
// the guards no input reaches), and each fault below raises the identifier
// it is listed with: an identifier no code raises would be a text no user
// ever sees, and one raised from the wrong place a report that misleads.
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gateway/exports.h"
#include "host/host_messages.h"
#include "kernels/dot.h"
#include "kernels/elementwise.h"
#include "kernels/null_assignment.h"
#include "kernels/set_ops.h"
#include "runtime/message_ids.h"
#include "runtime/runtime_checks.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

class EveryIdentifierTest : public LeakCheckedTest {};

using Fault = std::function<host::ErrorReport()>;

// One row of the table. Building a row raises nothing, because the fault is kept as a callable:
// the first test calls it and compares the identifiers, while the second test reads only the
// identifier and never runs the fault.
struct Case {
    const char* identifier;
    // Words for the failure message alone; no check depends on them.
    const char* fault;
    Fault raise;
};

// Wraps a body that needs a call context. The work is put off until the returned function is
// called, when kernelError supplies the context and hands back the report of the error that ended
// the body.
Fault inKernel(std::function<void(const CallContext* ctx)> body) {
    // The body is captured by value, since the parameter is gone by the time the fault is raised.
    return [body] { return kernelError(body); };
}

// Wraps a call of an entry point by name. The arguments come as a function that makes them, not as
// finished arrays, so no array exists before the fault runs and each run gets its own. It also
// keeps the lambda copyable, which std::function demands.
Fault inCall(const char* entry, std::function<std::vector<ArrayPtr>()> args, int32_t outCount) {
    // The capture copies the pointer in entry, not its text, so the name must outlive the table;
    // the string literals passed below do.
    return [=] { return callError(entry, args(), outCount); };
}

// Passes the inputs to the gateway exactly as given, with no entry point's name put in front. This
// is how the table reaches the faults in the name itself: an empty list, or a number as first
// input.
Fault inGateway(std::function<std::vector<ArrayPtr>()> inputs) {
    return [inputs]() -> host::ErrorReport {
        // Owns the arrays until the call is over; the handles below are bare pointers into this
        // vector.
        const std::vector<ArrayPtr> owned = inputs();
        std::vector<HostArray*> handles;
        for (const ArrayPtr& input : owned) handles.push_back(input.get());
        try {
            host::callGateway(&xavFunction, handles, 1);
        } catch (const host::CallError& error) {
            // Returned by value, so the report outlives the exception it is read from.
            return error.report();
        }
        // ADD_FAILURE records the failure and carries on, so it can stand in a function that
        // returns a value, where the fatal assertions cannot. The empty report after it then fails
        // the identifier comparison too.
        ADD_FAILURE() << "the call returned where it should have raised";
        return {};
    };
}

// The pointers are moved in one at a time because a braced list would copy its elements.
std::vector<ArrayPtr> statisticsOf(ArrayPtr x, ArrayPtr y) {
    std::vector<ArrayPtr> args;
    args.push_back(std::move(x));
    args.push_back(std::move(y));
    return args;
}

// BilevelMetrics on a seven-sample pulse, asking for `lines` measure lines.
std::vector<ArrayPtr> bilevelWithLines(double lines) {
    std::vector<ArrayPtr> a;
    a.push_back(col({0, 0, 1, 1, 1, 0, 0}));
    // One value for each of the seven samples, 0 to 6; the row {0, 6} further down spans the same
    // range.
    a.push_back(col({0, 1, 2, 3, 4, 5, 6}));
    a.push_back(logical(false));
    a.push_back(row({0, 1}));
    a.push_back(scalar(2));
    a.push_back(row({10, 50, 90}));
    a.push_back(scalar(1));
    a.push_back(row({0, 6}));
    a.push_back(logical(false));
    a.push_back(logical(false));
    a.push_back(logical(true));
    // The one argument that varies. The table passes 1.5, which is no whole number, and expects
    // NonIntegerInput.
    a.push_back(scalar(lines));
    return a;
}

// Runs intersect on two sets, with its three results starting out empty. The table gives one
// unsorted set at a time: {2, 1} with {1} must blame the first, {1} with {3, 2} the second.
void intersectOf(const CallContext* ctx, std::vector<double> a, std::vector<double> b) {
    BorrowedArray<double> first(std::move(a)), second(std::move(b)), c({});
    BorrowedArray<int32_t> ia({}), ib({});
    intersect(ctx, first.get(), second.get(), c.get(), ia.get(), ib.get());
}

// Builds the whole table anew on each call, and both tests below call it. A new message identifier
// needs a row here, or an entry in kGuards if no input can raise it.
std::vector<Case> cases() {
    // Captured by copy in the dot product's row, as that lambda runs after this function has
    // returned.
    const std::vector<double> two{1, 2};
    return {
        {"VEKRT:runTime:WrongNumberOfInputs", "Statistics with one input",
         inCall("Statistics", [] { std::vector<ArrayPtr> a; a.push_back(col({1})); return a; }, 1)},
        {"VEKRT:runTime:TooManyOutputArguments", "Statistics asked for nine results",
         inCall("Statistics", [] { return statisticsOf(col({1}), col({1})); }, 9)},
        {"Vantor:toolbox:int_forloop_overflow", "a loop bound of 2147483647",
         inKernel([](const CallContext* c) { checkForLoopBound(c, INT32_MAX, QUILLET_SITE("k")); })},
        {"Vantor:builtins:AssertionFailed", "a false invariant",
         inKernel([](const CallContext* c) { assertInvariant(c, false, QUILLET_SITE("v")); })},
        {"Vantor:FE:PotentialVectorVector", "a selection of two from one",
         inKernel([](const CallContext* c) { checkVectorSelection(c, 1, 2, QUILLET_SITE("v")); })},
        {"Vantor:FE:PotentialMatrixMatrix", "a matrix selection of none",
         inKernel([](const CallContext* c) { checkMatrixSelection(c, 1, 0, QUILLET_SITE("v")); })},
        {"Vantor:toolbox:vek_min_or_max_varDimZero", "Statistics of an empty line",
         inCall("Statistics", [] { return statisticsOf(col({1, 2}), col({})); }, 1)},
        {"Vantor:toolbox:ElFunDomainError", "log10 of -1",
         inKernel([](const CallContext* c) { log10Checked(c, -1.0); })},
        {"ORVEX:dimagree", "a division of three by two elements",
         inKernel([](const CallContext* c) {
             // The result already has the three elements of x, so the only sizes at odds are the 3
             // of x and the 2 of y.
             BorrowedArray<double> x({1, 2, 3}), y({1, 2}), z({7, 7, 7});
             divide(c, x.get(), y.get(), z.get());
         })},
        {"Vantor:toolbox:vek_setop_unsortedA", "an intersection with an unsorted first set",
         inKernel([](const CallContext* c) { intersectOf(c, {2, 1}, {1}); })},
        {"Vantor:toolbox:vek_setop_unsortedB", "an intersection with an unsorted second set",
         inKernel([](const CallContext* c) { intersectOf(c, {1}, {3, 2}); })},
        {"ORVEX:subsdeldimmismatch", "a deletion past the end",
         inKernel([](const CallContext* c) {
             BorrowedArray<double> x({1, 2, 3});
             // Position 4 exceeds the length of three, so there is no such element to delete.
             BorrowedArray<int32_t> positions({4});
             nullAssignment(c, x.get(), positions.get());
         })},
        {"ORVEX:dot:InputSizeMismatch", "a dot product of two and one elements",
         inKernel([two](const CallContext* c) { dot(c, two.data(), 2, two.data(), 1); })},
        {"Vantor:ORVEX:NonIntegerInput", "BilevelMetrics asked for 1.5 lines",
         inCall("BilevelMetrics", [] { return bilevelWithLines(1.5); }, 5)},
        {"QHOST:dispatch:missingEntryPointName", "a gateway call without inputs",
         inGateway([] { return std::vector<ArrayPtr>{}; })},
        {"QHOST:dispatch:entryPointNameNotChar", "a number for the entry point's name",
         inGateway([] { std::vector<ArrayPtr> a; a.push_back(scalar(1)); return a; })},
        {"QHOST:dispatch:unknownEntryPoint", "an entry point of no such name",
         inCall("Nope", [] { return std::vector<ArrayPtr>{}; }, 1)},
        {"QHOST:import:wrongClass", "text for a column",
         inCall("Statistics", [] { return statisticsOf(chars("ab"), col({1})); }, 1)},
        {"QHOST:import:complexInput", "a complex column",
         inCall("Statistics", [] { return statisticsOf(host::newComplexMatrix(2, 1), col({1, 2})); }, 1)},
        {"QHOST:import:wrongSize", "a row for a column",
         inCall("Statistics", [] { return statisticsOf(row({1, 2, 3}), col({1, 2, 3})); }, 1)},
        {"QHOST:check:indexOutOfRange", "an index one past the end",
         inKernel([](const CallContext* c) { checkIndex(c, 4, 1, 3, QUILLET_SITE("v")); })},
        {"QHOST:check:nonInteger", "a fraction for a whole number",
         inKernel([](const CallContext* c) { checkInteger(c, 1.5, QUILLET_SITE("n")); })},
        {"QHOST:check:negative", "a negative count",
         inKernel([](const CallContext* c) { checkNonNegative(c, -0.5, QUILLET_SITE("n")); })},
        {"QHOST:check:sizeMismatch", "sizes 3 and 4 that must agree",
         inKernel([](const CallContext* c) { checkSizeEqual(c, 3, 4, QUILLET_SITE("v")); })},
        {"QHOST:check:subAssignMismatch", "two elements assigned to five",
         inKernel([](const CallContext* c) { checkSubAssignSize(c, 2, 5, QUILLET_SITE("v")); })},
        {"QHOST:check:loopRange", "a loop of step 0",
         inKernel([](const CallContext* c) { checkLoopRange(c, 1.0, 0.0, 5.0, QUILLET_SITE("k")); })},
        {"QHOST:check:sizeOverflow", "a size product past 2^31 - 1",
         inKernel([](const CallContext* c) { sizeMul(c, 65536, 32768, QUILLET_SITE("v")); })},
        {"QHOST:memory:outOfMemory", "an allocation that failed",
         inKernel([](const CallContext* c) { qrt_raiseAllocationError(c, QUILLET_SITE("v")); })},
        {"QHOST:math:divisionByZero", "a division by zero",
         inKernel([](const CallContext* c) { qrt_raiseDivisionByZero(c, QUILLET_SITE("v")); })},
        {"QHOST:runtime:interrupted", "an interrupt request, polled",
         inKernel([](const CallContext* c) {
             // The request has to come before the poll: the poll reports an interrupt already
             // asked for, and in the other order it would find none.
             host::requestInterrupt();
             pollInterruptFlag(c);
         })},
        {"QHOST:runtime:internalError", "an exception of the C++ run-time inside a call",
         inKernel([](const CallContext*) { throw std::logic_error("broken"); })},
    };
}

// Runs the faults one after another. EXPECT_EQ does not stop the loop, so a single run shows every
// row whose identifier differs.
TEST_F(EveryIdentifierTest, EachFaultRaisesItsIdentifier) {
    for (const Case& c : cases()) EXPECT_EQ(c.raise().identifier, c.identifier) << c.fault;
}

// Guards that no input reaches: the band edges' searches always find a bin
// once the band lies inside the spectrum, which is checked first.
const char* const kGuards[] = {"Vantor:ORVEX:innerdim"};

// Goes from the two message tables to the rows above, so an identifier added to either table
// without a fault fails here. It looks only at what the rows list; that a row truly raises its
// identifier is the other test's part.
TEST_F(EveryIdentifierTest, EveryIdentifierOfTheTablesHasAFault) {
    // Holds strings, not pointers, so that identifiers are matched by their text. The guards go in
    // first and thereby count as covered.
    std::set<std::string> faulted(std::begin(kGuards), std::end(kGuards));
    for (const Case& c : cases()) faulted.insert(c.identifier);
    for (const msg::MessageEntry& entry : msg::moduleMessages)
        EXPECT_TRUE(faulted.count(entry.identifier)) << entry.identifier << " is raised by no fault here";
    // The host keeps its identifiers in a table of its own, checked against the same set.
    for (const msg::MessageEntry& entry : host::hostMessages)
        EXPECT_TRUE(faulted.count(entry.identifier)) << entry.identifier << " is raised by no fault here";
}

}  // namespace
}  // namespace quillet::test
