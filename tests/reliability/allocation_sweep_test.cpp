// Every allocation of every representative call, driven into its failure
// path one at a time: the k-th block of the host allocator, and separately
// the k-th operator new (the host's own containers and strings), fails for
// k = 1, 2, ... until the call succeeds. Each failing call ends with the
// allocation error, gives back every block it took (its result buffers
// too), leaves its inputs as they were, and the call that finally succeeds
// gives the very bytes of a call made before the sweep.
#include <new>

#include "reliability/entry_point_cases.h"
#include "reliability/failing_operator_new.h"
#include "gateway/exports.h"
#include "host/host_messages.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

struct Failure {
    const char* name;
    void (*arm)(int64_t k);
    bool (*fired)();
};

const Failure hostAllocator{"host allocator", host::failHostAllocationAt, host::injectedHostFailureFired};
const Failure operatorNew{"operator new", failOperatorNewAt, operatorNewFailureFired};

class AllocationSweepTest : public LeakCheckedTest {
protected:
    void TearDown() override {
        host::failHostAllocationAt(0);
        failOperatorNewAt(0);
        LeakCheckedTest::TearDown();
    }

    // Returns the number of failing calls.
    static int64_t sweep(const EntryCase& c, const Failure& failure) {
        const std::string where = c.entry + " (" + c.label + "), " + failure.name;
        const std::vector<host::ArrayPtr> inputs = hostInputs(c);
        const std::string inputBytes = arrayBytes(inputs);
        const std::string expected = arrayBytes(callCase(c, inputs));
        const host::ArrayPtr name = host::newCharRow(c.entry);
        std::vector<HostArray*> handles{name.get()};
        for (const host::ArrayPtr& input : inputs) handles.push_back(input.get());
        const host::AllocationStats before = host::allocationStats();
        int64_t failures = 0;
        for (int64_t k = 1;; ++k) {
            std::vector<host::ArrayPtr> results;
            bool failed = true;
            bool fired = false;
            const auto disarm = [&] {
                fired = failure.fired();
                failure.arm(0);
            };
            failure.arm(k);
            try {
                results = host::callGateway(&xavFunction, handles, c.outCount);
                failed = false;
                disarm();
            } catch (const host::CallError& error) {
                disarm();
                EXPECT_EQ(error.report().identifier, host::id::OutOfMemory) << where << ", k = " << k;
            } catch (const std::bad_alloc&) {
                // operator new failed while the report of the failure was made
                disarm();
                EXPECT_EQ(&failure, &operatorNew) << where << ", k = " << k;
            }
            const std::string resultBytes = failed ? std::string() : arrayBytes(results);
            results.clear();
            const host::AllocationStats after = host::allocationStats();
            EXPECT_EQ(after.liveBlocks, before.liveBlocks) << where << ", k = " << k;
            EXPECT_EQ(after.liveBytes, before.liveBytes) << where << ", k = " << k;
            EXPECT_EQ(arrayBytes(inputs), inputBytes) << where << ", k = " << k;
            if (!failed) {
                EXPECT_FALSE(fired) << where << ", k = " << k << ": the failure was swallowed";
                EXPECT_EQ(resultBytes, expected) << where;
                return failures;
            }
            if (!fired) {
                ADD_FAILURE() << where << ", k = " << k << ": failed with no failure injected";
                return failures;
            }
            ++failures;
            if (k == 100000) {
                ADD_FAILURE() << where << " never succeeded";
                return failures;
            }
        }
    }
};

class AllocationSweepOfEntryPoint : public AllocationSweepTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AllocationSweepOfEntryPoint, EveryHostAllocationOfEveryCallFailsCleanly) {
    for (const EntryCase& c : representativeCases(300)) {
        if (c.entry != GetParam()) continue;
        EXPECT_GT(sweep(c, hostAllocator), 2) << c.entry << " (" << c.label << ")";
    }
}

TEST_P(AllocationSweepOfEntryPoint, EveryOperatorNewOfEveryCallFailsCleanly) {
    for (const EntryCase& c : representativeCases(300)) {
        if (c.entry != GetParam()) continue;
        EXPECT_GT(sweep(c, operatorNew), 2) << c.entry << " (" << c.label << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEntryPoint, AllocationSweepOfEntryPoint, ::testing::ValuesIn(entryPointNames),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillet::test
