// A break at every interrupt poll of every representative call: the k-th
// poll finds the flag raised, for k = 1, 2, ... until the call ends before
// its k-th poll. Each such call ends with the interruption error, gives back
// every block it took, leaves its inputs as they were, and the next call
// gives the very bytes of a call made before the sweep. The signals are
// longer than a poll block, so that the block polls of the long loops come
// several times in a call.
#include "gateway/exports.h"
#include "host/host_messages.h"
#include "reliability/entry_point_cases.h"
#include "runtime/interrupt_poll.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class InterruptSweepTest : public LeakCheckedTest {
protected:
    void TearDown() override {
        host::interruptAtPoll(0);
        LeakCheckedTest::TearDown();
    }
};

struct SweepResult {
    int64_t polls = 0;
};

SweepResult sweep(const EntryCase& c) {
    const std::string where = c.entry + " (" + c.label + ")";
    const std::vector<host::ArrayPtr> inputs = hostInputs(c);
    const std::string inputBytes = arrayBytes(inputs);
    const std::string expected = arrayBytes(callCase(c, inputs));
    const host::AllocationStats before = host::allocationStats();
    SweepResult result;
    for (int64_t k = 1;; ++k) {
        host::interruptAtPoll(k);
        bool interrupted = false;
        try {
            callCase(c, inputs);
        } catch (const host::CallError& error) {
            interrupted = true;
            EXPECT_EQ(error.report().identifier, host::id::Interrupted) << where << ", k = " << k;
            EXPECT_TRUE(host::injectedInterruptFired()) << where << ", k = " << k;
        }
        host::interruptAtPoll(0);
        EXPECT_EQ(host::allocationStats().liveBlocks, before.liveBlocks) << where << ", k = " << k;
        EXPECT_EQ(host::allocationStats().liveBytes, before.liveBytes) << where << ", k = " << k;
        EXPECT_EQ(arrayBytes(inputs), inputBytes) << where << ", k = " << k;
        EXPECT_EQ(arrayBytes(callCase(c, inputs)), expected) << where << ", after k = " << k;
        if (!interrupted) break;
        result.polls = k;
        if (k == 100000) {
            ADD_FAILURE() << where << " polls without end";
            break;
        }
    }
    return result;
}

class InterruptSweepOfEntryPoint : public InterruptSweepTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InterruptSweepOfEntryPoint, ABreakAtEveryPollEndsTheCallCleanly) {
    for (const EntryCase& c : representativeCases(PollBlock + 100)) {
        if (c.entry != GetParam()) continue;
        // The shim polls once per input before the adapter runs.
        EXPECT_GE(sweep(c).polls, static_cast<int64_t>(c.inputs.size())) << c.entry << " (" << c.label << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEntryPoint, InterruptSweepOfEntryPoint, ::testing::ValuesIn(entryPointNames),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillet::test
