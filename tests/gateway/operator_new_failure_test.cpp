// The host's own containers and strings can run out of memory too: with the
// k-th operator new of a call made to fail, every entry point ends with the
// allocation error (also when the failure comes before the module is called
// or while its error is reported), frees everything the call registered, and
// the next call works.
#include "support/failing_operator_new.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class OperatorNewFailureTest : public LeakCheckedTest {
protected:
    void TearDown() override {
        failOperatorNewAt(0);
        LeakCheckedTest::TearDown();
    }
};

TEST_F(OperatorNewFailureTest, EveryOperatorNewOfEveryEntryPointFailsCleanly) {
    for (const char* entry : {"FindPeaks", "BilevelMetrics", "computeChannelPower", "OBW", "ACPR",
                              "HarmonicDistortion", "ImodDistortion", "Statistics"}) {
        int64_t failures = 0;
        for (int64_t k = 1;; ++k) {
            std::vector<ArrayPtr> args = argsFor(entry);
            std::vector<HostArray*> handles{nullptr};
            for (const ArrayPtr& arg : args) handles.push_back(arg.get());
            ArrayPtr name = chars(entry);
            handles[0] = name.get();
            const int64_t liveBefore = host::allocationStats().liveBlocks;
            failOperatorNewAt(k);
            bool failed = true;
            try {
                std::vector<ArrayPtr> results = host::callGateway(&xavFunction, handles, 1);
                failed = false;
            } catch (const host::CallError& error) {
                EXPECT_EQ(error.report().identifier, "QHOST:memory:outOfMemory") << entry << " k = " << k;
            }
            const bool fired = operatorNewFailureFired();
            failOperatorNewAt(0);
            if (!failed) {
                EXPECT_FALSE(fired) << entry << " k = " << k << ": the failure was swallowed";
                break;
            }
            ASSERT_TRUE(fired) << entry << " k = " << k;
            EXPECT_EQ(host::allocationStats().liveBlocks, liveBefore) << entry << " k = " << k;
            ++failures;
            ASSERT_LT(k, 100000) << entry << " never succeeded";
        }
        // The host's lists and its root context last from call to call: a
        // small call may make no more than its list of results anew.
        EXPECT_GT(failures, 0) << entry;
        EXPECT_EQ(call(entry, argsFor(entry), 1).size(), 1u) << entry;
    }
}

}  // namespace
}  // namespace quillet::test
