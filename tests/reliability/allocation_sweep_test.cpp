// Every allocation of every representative call, driven into its failure
// path one at a time: the k-th block of the host allocator, and separately
// the k-th operator new (the host's own containers and strings), fails for
// k = 1, 2, ... until the call succeeds. Each failing call ends with the
// allocation error, gives back every block it took (its result buffers
// too), leaves its inputs as they were, and the next call gives the very
// bytes of a call made before the sweep.
#include "support/failing_operator_new.h"
#include "reliability/fault_sweep.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class AllocationSweepTest : public LeakCheckedTest, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        host::failHostAllocationAt(0);
        failOperatorNewAt(0);
        LeakCheckedTest::TearDown();
    }
};

TEST_P(AllocationSweepTest, EveryHostAllocationOfEveryCallFailsCleanly) {
    for (const EntryCase& c : representativeCases(300)) {
        if (c.entry != GetParam()) continue;
        EXPECT_GT(sweepFault(c, hostAllocationFault), 2) << c.entry << " (" << c.label << ")";
    }
}

// The host's lists and its root context last from call to call: a small
// call may make no more than its list of results anew.
TEST_P(AllocationSweepTest, EveryOperatorNewOfEveryCallFailsCleanly) {
    for (const EntryCase& c : representativeCases(300)) {
        if (c.entry != GetParam()) continue;
        EXPECT_GT(sweepFault(c, operatorNewFault), 0) << c.entry << " (" << c.label << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEntryPoint, AllocationSweepTest, ::testing::ValuesIn(entryPointNames), entryName);

}  // namespace
}  // namespace quillet::test
