// The host's own containers and strings can run out of memory too: with the
// k-th operator new of a call made to fail, every entry point ends with the
// allocation error (also when the failure comes before the module is called
// or while its error is reported), frees everything the call registered, and
// the next call works.
#include <atomic>
#include <cstdlib>
#include <new>

#include "support/test_support.h"

// operator new below takes its blocks from malloc, so free is the match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<int64_t> newCountdown{0};
std::atomic<bool> newFailureFired{false};

}  // namespace

// Replaces the global allocation functions of this test program (the host
// library's containers use them too).
void* operator new(std::size_t bytes) {
    if (newCountdown.load(std::memory_order_relaxed) > 0 && newCountdown.fetch_sub(1) == 1) {
        newFailureFired = true;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace quillet::test {
namespace {

class OperatorNewFailureTest : public LeakCheckedTest {
protected:
    void TearDown() override {
        newCountdown = 0;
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
            newFailureFired = false;
            newCountdown = k;
            bool failed = true;
            try {
                std::vector<ArrayPtr> results = host::callGateway(&xavFunction, handles, 1);
                failed = false;
            } catch (const host::CallError& error) {
                EXPECT_EQ(error.report().identifier, "QHOST:memory:outOfMemory") << entry << " k = " << k;
            }
            newCountdown = 0;
            if (!failed) {
                EXPECT_FALSE(newFailureFired) << entry << " k = " << k << ": the failure was swallowed";
                break;
            }
            ASSERT_TRUE(newFailureFired) << entry << " k = " << k;
            EXPECT_EQ(host::allocationStats().liveBlocks, liveBefore) << entry << " k = " << k;
            ++failures;
            ASSERT_LT(k, 100000) << entry << " never succeeded";
        }
        EXPECT_GT(failures, 3) << entry;
        EXPECT_EQ(call(entry, argsFor(entry), 1).size(), 1u) << entry;
    }
}

}  // namespace
}  // namespace quillet::test
