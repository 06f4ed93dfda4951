// The gateway: entry-point resolution, the count checks of the shims (inputs
// first), outCount 0, and the state of the next call after an error.
#include "support/expected_entry_points.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// Drives the gateway with right and wrong names and counts and checks which error comes back, or
// how many results. Most tests loop over expectedEntryPoints, whose name, inputs and outputs are
// the reference for both the calls and the reports. Two kinds of call are used: the helpers call
// and callError, which take an entry name, and host::callGateway, which takes raw handles and so
// allows a missing name or one of the wrong class. The last tests make several calls in a row to
// check what one leaves for the next.
class DispatchTest : public LeakCheckedTest {};

TEST_F(DispatchTest, EveryEntryPointRunsWithItsLargestResultCount) {
    for (const ExpectedEntryPoint& entry : expectedEntryPoints) {
        auto results = call(entry.name, argsFor(entry.name), entry.outputs);
        EXPECT_EQ(results.size(), static_cast<size_t>(entry.outputs)) << entry.name;
    }
}

TEST_F(DispatchTest, OutCountZeroStillReturnsTheFirstResult) {
    for (const ExpectedEntryPoint& entry : expectedEntryPoints) {
        auto results = call(entry.name, argsFor(entry.name), 0);
        EXPECT_EQ(results.size(), 1u) << entry.name;
    }
}

// A caller's list of results is emptied first (what it held is released),
// receives the same results as a returned list, and stays empty when the
// call fails.
TEST_F(DispatchTest, ResultsHandedOverInTheCallersListReplaceWhatItHeld) {
    const ArrayPtr name = chars("Statistics");
    const std::vector<ArrayPtr> args = argsFor("Statistics");
    // The handles are plain pointers with the entry name in front of the inputs, so name and args
    // must outlive the calls below.
    std::vector<HostArray*> handles{name.get()};
    for (const ArrayPtr& arg : args) handles.push_back(arg.get());
    const std::vector<ArrayPtr> returned = host::callGateway(&xavFunction, handles, 8);
    std::vector<ArrayPtr> results;
    // Two stale values give the first round something to replace; the second round starts with the
    // eight results of the first.
    results.push_back(scalar(1.0));
    results.push_back(scalar(2.0));
    for (int round = 0; round < 2; ++round) {
        host::callGateway(&xavFunction, handles, 8, results);
        ASSERT_EQ(results.size(), returned.size());
        for (size_t i = 0; i < results.size(); ++i)
            EXPECT_TRUE(bitsEqual(host::doubleValues(returned[i].get()), host::doubleValues(results[i].get()))) << i;
    }
    // Drops the last input, so the call fails on its input count while results still holds the
    // previous round's values.
    handles.pop_back();
    EXPECT_THROW(host::callGateway(&xavFunction, handles, 8, results), host::CallError);
    EXPECT_TRUE(results.empty());
}

TEST_F(DispatchTest, WrongInputCountIsReportedBeforeTooManyOutputs) {
    for (const ExpectedEntryPoint& entry : expectedEntryPoints) {
        for (int32_t delta : {-1, 1}) {
            auto args = argsFor(entry.name);
            if (delta < 0) args.pop_back(); else args.push_back(scalar(0.0));
            // Both counts are wrong at once, so the identifier shows which check comes first.
            const auto report = callError(entry.name, args, entry.outputs + 1);
            EXPECT_EQ(report.identifier, "VEKRT:runTime:WrongNumberOfInputs") << entry.name;
            ASSERT_EQ(report.arguments.size(), 2u);
            // The report names the count that the entry point requires, not the count that was
            // passed.
            EXPECT_EQ(std::get<int32_t>(report.arguments[0]), entry.inputs);
            EXPECT_EQ(std::get<std::string>(report.arguments[1]), entry.name);
        }
    }
}

TEST_F(DispatchTest, OneResultTooManyIsRefused) {
    for (const ExpectedEntryPoint& entry : expectedEntryPoints) {
        // The input count is right here, so only the check on outputs can refuse the call.
        const auto report = callError(entry.name, argsFor(entry.name), entry.outputs + 1);
        EXPECT_EQ(report.identifier, "VEKRT:runTime:TooManyOutputArguments") << entry.name;
        ASSERT_EQ(report.arguments.size(), 1u);
        EXPECT_EQ(std::get<std::string>(report.arguments[0]), entry.name);
        EXPECT_NE(report.message.find(entry.name), std::string::npos);
    }
}

TEST_F(DispatchTest, FindPeaksWithTenArgumentsNamesElevenAndFindPeaks) {
    auto args = argsFor("FindPeaks");
    // Leaves ten of the eleven inputs; the report must still say 11.
    args.pop_back();
    const auto report = callError("FindPeaks", args, 3);
    EXPECT_EQ(report.identifier, "VEKRT:runTime:WrongNumberOfInputs");
    EXPECT_EQ(report.arguments, (std::vector<host::MessageValue>{11, std::string("FindPeaks")}));
}

TEST_F(DispatchTest, BadEntryPointNamesAreRefusedByTheResolver) {
    {
        std::vector<HostArray*> none;
        try {
            host::callGateway(&xavFunction, none, 1);
            // Reached only if the call returned; without it, a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "no name accepted";
        } catch (const host::CallError& error) {
            EXPECT_EQ(error.report().identifier, "QHOST:dispatch:missingEntryPointName");
        }
    }
    {
        ArrayPtr notChar = scalar(7.0);
        try {
            host::callGateway(&xavFunction, {notChar.get()}, 1);
            ADD_FAILURE() << "double name accepted";
        } catch (const host::CallError& error) {
            EXPECT_EQ(error.report().identifier, "QHOST:dispatch:entryPointNameNotChar");
            EXPECT_EQ(error.report().arguments, (std::vector<host::MessageValue>{std::string("double")}));
        }
    }
    // Names are compared character for character over their whole length,
    // NUL characters too.
    using namespace std::string_literals;
    // The s suffix keeps the characters from the NUL onwards: "Statistics\0"s has 11 characters,
    // and a comparison that stopped at the NUL would take it for Statistics.
    for (const std::string& name : {"findpeaks"s, "Statistic"s, ""s, "Statistics "s, "Statistics\0"s, "OBW\0x"s}) {
        // The same arguments serve each name, since the resolver must refuse before any input
        // matters.
        const auto report = callError(name, argsFor("Statistics"), 1);
        EXPECT_EQ(report.identifier, "QHOST:dispatch:unknownEntryPoint") << name;
        EXPECT_EQ(report.arguments, (std::vector<host::MessageValue>{name}));
    }
}

TEST_F(DispatchTest, TheNextCallAfterAnErrorWorks) {
    auto args = argsFor("BilevelMetrics");
    // Input 11 is numMeasLines, the last one, which must be a double; characters there make the
    // import raise.
    args[11] = chars("x");
    callError("BilevelMetrics", args, 5);
    EXPECT_EQ(call("BilevelMetrics", argsFor("BilevelMetrics"), 5).size(), 5u);
    EXPECT_EQ(call("Statistics", argsFor("Statistics"), 8).size(), 8u);
}

TEST_F(DispatchTest, UnloadRunsTheRegisteredAtExitRoutineOnce) {
    // Two calls come before the unload, so the exit routine must cope with a module that was used
    // more than once. The call after both unloads shows that the module can start again.
    call("Statistics", argsFor("Statistics"), 1);
    call("Statistics", argsFor("Statistics"), 1);
    host::unloadModules();
    host::unloadModules();  // nothing left to run
    EXPECT_EQ(call("Statistics", argsFor("Statistics"), 1).size(), 1u);
}

}  // namespace
}  // namespace quillet::test
