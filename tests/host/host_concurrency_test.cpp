// Calls of several threads run side by side in our host: one thread's call
// runs to its end while another's is in progress; a request for one
// listener ends only the calls listening to it, a request for every call
// ends them all; the allocation counters add up over threads, and the kept
// blocks stay within their bounds when many threads free at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "gateway/exports.h"
#include "host/host_api.h"
#include "host/host_messages.h"
#include "runtime/runtime_checks.h"
#include "support/kernel_harness.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class HostConcurrencyTest : public LeakCheckedTest {};

double statisticsMax(const std::vector<double>& y) {
    const host::ArrayPtr name = host::newCharRow("Statistics");
    const host::ArrayPtr x = host::newDoubleColumn(y);
    const std::vector<host::ArrayPtr> results = host::callGateway(&xavFunction, {name.get(), x.get(), x.get()}, 1);
    return host::doubleValues(results[0].get())[0];
}

TEST_F(HostConcurrencyTest, AThreadsCallRunsToItsEndWhileAnotherThreadsCallIsInProgress) {
    std::atomic<bool> inside{false};
    std::atomic<bool> otherDone{false};
    bool sawOtherCall = false;
    std::thread first([&] {
        runKernel([&](const CallContext*) {
            inside = true;
            sawOtherCall = waitFor(otherDone);
        });
    });
    ASSERT_TRUE(waitFor(inside));
    double max = 0;
    try {
        max = statisticsMax({1.0, 7.0, 3.0});
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    otherDone = true;
    first.join();
    EXPECT_TRUE(sawOtherCall);
    EXPECT_EQ(max, 7.0);
}

// A call that polls until it is interrupted or told to stop, and once more
// then (a request made before the stop is seen however late the thread
// runs); true when it ended with the interruption error.
bool pollUntilInterrupted(const void* listener, std::atomic<int>& running, const std::atomic<bool>& stop) {
    host::listenForInterrupts(listener);
    bool interrupted = false;
    try {
        runKernel([&](const CallContext* ctx) {
            running += 1;
            while (!stop.load()) pollInterruptFlag(ctx);
            pollInterruptFlag(ctx);
        });
    } catch (const host::CallError& error) {
        interrupted = error.report().identifier == host::id::Interrupted;
    }
    host::listenForInterrupts(nullptr);
    return interrupted;
}

TEST_F(HostConcurrencyTest, ARequestEndsTheCallsListeningToItOrEveryCall) {
    struct Case {
        const char* label;
        bool everyCall;  // requestInterrupt() rather than requestInterrupt(listener of call 0)
        bool expected[3];
    };
    const Case cases[] = {{"one listener", false, {true, false, true}}, {"every call", true, {true, true, true}}};
    const int listenerTags[2] = {0, 0};
    for (const Case& c : cases) {
        std::atomic<int> running{0};
        std::atomic<bool> stop{false};
        bool interrupted[3] = {};
        std::vector<std::thread> threads;
        // Calls 0 and 2 listen to the first tag, call 1 to the second.
        for (int i = 0; i < 3; ++i)
            threads.emplace_back([&, i] {
                interrupted[i] = pollUntilInterrupted(&listenerTags[i == 1 ? 1 : 0], running, stop);
            });
        while (running.load() < 3) std::this_thread::yield();
        if (c.everyCall)
            host::requestInterrupt();
        else
            host::requestInterrupt(&listenerTags[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop = true;
        for (std::thread& thread : threads) thread.join();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(interrupted[i], c.expected[i]) << c.label << ", call " << i;
    }
}

TEST_F(HostConcurrencyTest, BlocksTakenInOneThreadAndFreedInAnotherAddUp) {
    const host::AllocationStats before = host::allocationStats();
    std::vector<void*> blocks(100);
    std::thread taker([&] {
        for (void*& block : blocks) block = qrt_hostMalloc(1000);
    });
    taker.join();
    EXPECT_EQ(host::allocationStats().liveBlocks - before.liveBlocks, 100);
    EXPECT_EQ(host::allocationStats().liveBytes - before.liveBytes, 100000);
    EXPECT_EQ(host::allocationStats().allocations - before.allocations, 100);
    std::thread freer([&] {
        for (void* block : blocks) qrt_hostFree(block);
    });
    freer.join();
    EXPECT_EQ(host::allocationStats().liveBlocks, before.liveBlocks);
    EXPECT_EQ(host::allocationStats().liveBytes, before.liveBytes);
}

TEST_F(HostConcurrencyTest, ThreadsFreeingAtOnceKeepAtMost128BlocksAndOneGibibyte) {
    host::releaseKeptBlocks();
    const int64_t mib = int64_t{1} << 20;
    struct Case {
        int64_t blockBytes;
        int perThread;  // 8 threads free this many blocks each
        int64_t keptBytes;
    };
    const Case cases[] = {{mib, 20, 128 * mib}, {128 * mib, 4, 1024 * mib}, {192 * mib, 4, 960 * mib}};
    for (const Case& c : cases) {
        std::vector<std::thread> threads;
        std::atomic<int> ready{0};
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                std::vector<void*> blocks;
                for (int i = 0; i < c.perThread; ++i) blocks.push_back(qrt_hostMalloc(static_cast<size_t>(c.blockBytes)));
                ready += 1;
                while (ready.load() < 8) std::this_thread::yield();
                for (void* block : blocks) qrt_hostFree(block);
            });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(host::allocationStats().keptBytes, c.keptBytes) << c.blockBytes;
        // Each kept block comes back for its size once.
        std::vector<void*> again;
        for (int64_t k = 0; k < c.keptBytes / c.blockBytes; ++k) again.push_back(qrt_hostMalloc(static_cast<size_t>(c.blockBytes)));
        EXPECT_EQ(host::allocationStats().keptBytes, 0) << c.blockBytes;
        for (void* block : again) qrt_hostFree(block);
        host::releaseKeptBlocks();
        EXPECT_EQ(host::allocationStats().keptBytes, 0) << c.blockBytes;
    }
}

}  // namespace
}  // namespace quillet::test
