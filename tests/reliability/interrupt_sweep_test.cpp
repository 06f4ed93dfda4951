// A break at every interrupt poll of every representative call: the k-th
// poll finds the flag raised, for k = 1, 2, ... until the call ends before
// its k-th poll. Each such call ends with the interruption error, gives back
// every block it took, leaves its inputs as they were, and the next call
// gives the very bytes of a call made before the sweep. The signals are
// longer than a poll block, so that the block polls of the long loops come
// more than once in a call.
#include "reliability/fault_sweep.h"
#include "runtime/interrupt_poll.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class InterruptSweepTest : public LeakCheckedTest, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        host::interruptAtPoll(0);
        LeakCheckedTest::TearDown();
    }
};

TEST_P(InterruptSweepTest, ABreakAtEveryPollEndsTheCallCleanly) {
    for (const EntryCase& c : representativeCases(PollBlock + 100)) {
        if (c.entry != GetParam()) continue;
        // The shim polls once per input before the adapter runs.
        EXPECT_GE(sweepFault(c, interruptFault), static_cast<int64_t>(c.inputs.size()))
            << c.entry << " (" << c.label << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEntryPoint, InterruptSweepTest, ::testing::ValuesIn(entryPointNames), entryName);

}  // namespace
}  // namespace quillet::test
