/*
 * Repeats one gateway call with a fault armed at point k = 1, 2, ... and checks the state after
 * each round. A Fault supplies the functions that arm and query it, so one loop serves host
 * allocations, operator new and interrupt polls. A call without a fault sets the expected outcome
 * first, and the same inputs are used throughout, so damage from one round shows in a later one.
 */
#include "reliability/fault_sweep.h"

#include <new>

#include "gateway/exports.h"
#include "host/host_messages.h"
#include "support/failing_operator_new.h"

namespace quillet::test {

const Fault hostAllocationFault{"host allocator", host::failHostAllocationAt, host::injectedHostFailureFired,
                                host::id::OutOfMemory};
const Fault operatorNewFault{"operator new", failOperatorNewAt, operatorNewFailureFired, host::id::OutOfMemory};
const Fault interruptFault{"interrupt poll", host::interruptAtPoll, host::injectedInterruptFired,
                           host::id::Interrupted};

namespace {

// The bytes of the results, or the identifier the call raised.
struct Outcome {
    bool failed = false;
    std::string bytes;
};

}  // namespace

int64_t sweepFault(const EntryCase& c, const Fault& fault) {
    const std::string where = c.entry + " (" + c.label + "), " + fault.name;
    const std::vector<host::ArrayPtr> inputs = hostInputs(c);
    const std::string inputBytes = arrayBytes(inputs);
    const host::ArrayPtr name = host::newCharRow(c.entry);
    std::vector<HostArray*> handles{name.get()};
    for (const host::ArrayPtr& input : inputs) handles.push_back(input.get());
    const auto run = [&]() -> Outcome {
        try {
            return {false, arrayBytes(host::callGateway(&xavFunction, handles, c.outCount))};
        } catch (const host::CallError& error) {
            return {true, error.report().identifier};
        }
    };
    const Outcome expected = run();
    // Counted after the first call, so blocks that it leaves allocated belong to the baseline and
    // are not taken for leaks.
    const host::AllocationStats before = host::allocationStats();
    for (int64_t k = 1;; ++k) {
        std::vector<host::ArrayPtr> results;
        std::string raised;
        bool fired = false;
        const auto disarm = [&] {
            // Read before arm(0), so disarming cannot affect the answer. Disarming comes straight
            // after the call because the checks allocate too and could meet the fault themselves.
            fired = fault.fired();
            fault.arm(0);
        };
        fault.arm(k);
        try {
            results = host::callGateway(&xavFunction, handles, c.outCount);
            disarm();
        } catch (const host::CallError& error) {
            disarm();
            raised = error.report().identifier;
        } catch (const std::bad_alloc&) {
            disarm();
            // A bad_alloc that gets out of the gateway is recorded under this name, which then
            // fails the identifier check below.
            raised = "std::bad_alloc";
        }
        const Outcome outcome = raised.empty() ? Outcome{false, arrayBytes(results)} : Outcome{true, raised};
        // The results own blocks, so they must go before the count is taken.
        results.clear();
        const host::AllocationStats after = host::allocationStats();
        EXPECT_EQ(after.liveBlocks, before.liveBlocks) << where << ", k = " << k;
        EXPECT_EQ(after.liveBytes, before.liveBytes) << where << ", k = " << k;
        EXPECT_EQ(arrayBytes(inputs), inputBytes) << where << ", k = " << k;
        // The call ended before its k-th point. With three points, k = 1 to 3 fire, k = 4 does
        // not, and the sweep returns 3.
        if (!fired) {
            EXPECT_EQ(outcome.failed, expected.failed) << where << ", k = " << k << ": " << outcome.bytes;
            EXPECT_TRUE(outcome.bytes == expected.bytes) << where << ", k = " << k << ": not what the call before the sweep gave";
            return k - 1;
        }
        EXPECT_EQ(outcome.bytes, fault.identifier) << where << ", k = " << k;
        const Outcome next = run();
        EXPECT_TRUE(next.failed == expected.failed && next.bytes == expected.bytes) << where << ", after k = " << k;
        if (k == 100000) {
            ADD_FAILURE() << where << " never ran to its end";
            return k;
        }
    }
}

}  // namespace quillet::test
