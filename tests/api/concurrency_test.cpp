// Calls from several threads all succeed, and an interrupt requested during
// a call ends it with the host's interruption error; the next call runs
// normally.
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiConcurrencyTest : public LeakCheckedTest {};

TEST_F(ApiConcurrencyTest, CallsFromSeveralThreadsAllSucceed) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const std::vector<double> x{0, 1, 2};
            const std::vector<double> y{1.0 * t, 5.0 + t, 2.0};
            for (int i = 0; i < 200; ++i) {
                const LineStats s = statistics(y, x);
                if (s.yMax != 5.0 + t || s.xAtMax != 1.0) ++wrong;
                if (i % 50 == 0 && entryPoints().size() != 8) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Another thread keeps requesting an interrupt while this one runs a call on
// a large signal; should every request miss the call (it finished first),
// the signal grows and the call is tried again.
TEST_F(ApiConcurrencyTest, AnInterruptDuringACallEndsItWithTheInterruptionError) {
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise;
    bool interrupted = false;
    for (size_t n = size_t{1} << 16; !interrupted && n <= (size_t{1} << 22); n *= 4) {
        std::vector<double> x(n);
        for (double& v : x) v = noise(random);
        const std::vector<double> original = x;
        std::atomic<bool> stop{false};
        std::thread requester([&] {
            while (!stop) {
                requestInterrupt();
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
        try {
            statistics(x, x);
        } catch (const Error& error) {
            interrupted = true;
            EXPECT_TRUE(error.interrupted());
            EXPECT_EQ(error.identifier(), "QHOST:runtime:interrupted");
            EXPECT_TRUE(error.arguments().empty());
        }
        stop = true;
        requester.join();
        EXPECT_TRUE(bitsEqual(original, x));
    }
    EXPECT_TRUE(interrupted) << "no request landed during a call";
    EXPECT_EQ(statistics({3, 4}, {0, 1}).yMax, 4.0);
}

// A request for one thread ends that thread's call and leaves the other
// thread's call, started before or after, alone.
TEST_F(ApiConcurrencyTest, AThreadsRequestEndsOnlyThatThreadsCall) {
    std::vector<double> x(size_t{1} << 23);
    std::mt19937_64 random(3);
    std::normal_distribution<double> noise;
    for (double& v : x) v = noise(random);
    for (const bool otherFirst : {false, true}) {
        InterruptRequest request;
        std::atomic<bool> started{false};
        std::atomic<bool> interrupted{false};
        double otherMax = 0;
        std::thread other;
        if (otherFirst) {
            other = std::thread([&] { otherMax = statistics(x, x).yMax; });
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::thread asker([&] {
            while (!started) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            request.request();
        });
        {
            InterruptScope scope(request);
            started = true;
            try {
                for (int i = 0; i < 50; ++i) statistics(x, x);
            } catch (const Error& error) {
                interrupted = error.interrupted();
            }
        }
        asker.join();
        if (!otherFirst) other = std::thread([&] { otherMax = statistics(x, x).yMax; });
        other.join();
        EXPECT_TRUE(interrupted) << otherFirst;
        EXPECT_EQ(otherMax, *std::max_element(x.begin(), x.end())) << otherFirst;
    }
    EXPECT_EQ(statistics({3, 4}, {0, 1}).yMax, 4.0);
}

TEST_F(ApiConcurrencyTest, ARequestBetweenCallsDoesNotStopTheNextCall) {
    requestInterrupt();
    EXPECT_EQ(statistics({3, 4}, {0, 1}).yMax, 4.0);
}

}  // namespace
}  // namespace quillet::test
