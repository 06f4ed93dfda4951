// Every allocation point of every entry point, driven into its failure path:
// the call raises the allocation error, frees everything it took, and the
// next call works.
#include "support/expected_entry_points.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// Runs each entry point repeatedly with allocation k made to fail, for k = 1, 2, 3 and on, until a
// call completes without the failure firing. The failure setting lives in the host and outlasts a
// call, so it is reset to 0 after each entry point and again in TearDown, which also covers a test
// that stops early.
class AllocationFailureTest : public LeakCheckedTest {
protected:
    void TearDown() override {
        host::failModuleAllocationAt(0);
        LeakCheckedTest::TearDown();
    }
};

TEST_F(AllocationFailureTest, EveryAllocationOfEveryEntryPointFailsCleanly) {
    for (const ExpectedEntryPoint& expected : expectedEntryPoints) {
        const char* entry = expected.name;
        int64_t failures = 0;
        for (int64_t k = 1;; ++k) {
            auto args = argsFor(entry);
            // Counted after the arguments are made, so their blocks are in both counts and a
            // difference comes from the call.
            const int64_t liveBefore = host::allocationStats().liveBlocks;
            host::failModuleAllocationAt(k);
            try {
                auto results = call(entry, args, 1);
                // With three allocations, k = 1 to 3 fail and k = 4 ends the loop here.
                EXPECT_FALSE(host::injectedFailureFired()) << entry << " k = " << k;
                break;
            } catch (const host::CallError& error) {
                ASSERT_TRUE(host::injectedFailureFired()) << entry << " k = " << k << ": " << error.what();
                EXPECT_EQ(error.report().identifier, "QHOST:memory:outOfMemory") << entry << " k = " << k;
                EXPECT_EQ(host::allocationStats().liveBlocks, liveBefore) << entry << " k = " << k;
                ++failures;
            }
            ASSERT_LT(k, 100000) << entry << " never succeeded";
        }
        host::failModuleAllocationAt(0);
        EXPECT_GT(failures, 0) << entry;
        EXPECT_EQ(call(entry, argsFor(entry), 1).size(), 1u) << entry;
    }
}

}  // namespace
}  // namespace quillet::test
