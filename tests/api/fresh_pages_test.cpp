// A measurement called again on a record of the same length takes no fresh
// pages from the system beyond its results: the instants made for a sample
// interval live in a block the host keeps, where the system allocator hands
// a record of 40 MB a fresh mapping call after call.
#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/address_sanitizer.h"
#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiFreshPagesTest : public LeakCheckedTest {};

// 5e6 samples (40 MB of instants, above the largest block the system
// allocator reuses) of a square wave with a transition every `half` samples.
std::vector<double> squareWave(double offset, std::size_t half = 50000) {
    std::vector<double> x(5000000);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i / half) % 2 == 0 ? offset : offset + 1.0;
    return x;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct RepeatedCall {
    std::string name;
    std::function<void(const std::vector<double>&, const std::vector<double>&)> measure;
    long limitBytes = 1 << 20;
};

// What the module's rows may take as they grow through the system allocator
// (up to 128 KiB), whose pages it may give back between calls; the address
// sanitizer's allocator holds freed blocks back from reuse a while longer.
constexpr long kGrowthBytes = (QUILLET_ADDRESS_SANITIZER ? 8 : 4) << 20;

BilevelOptions everySwitch() {
    BilevelOptions o;
    o.aberrations = o.cycles = o.lines = true;
    return o;
}

const std::vector<RepeatedCall> kRepeatedCalls{
    {"bilevelMetrics", [](const auto& x, const auto&) { bilevelMetrics(x, 1e-9); }},
    // 1e5 transitions: every per-transition row, cycle row and line of the
    // result (about 24 MB in all), and every step between, holds 0.8 MB.
    {"bilevelMetrics with every switch, many transitions",
     [](const auto&, const auto&) {
         static const std::vector<double> fast = squareWave(0.0, 50);
         bilevelMetrics(fast, 1e-9, everySwitch());
     },
     kGrowthBytes},
    {"jitter", [](const auto& x, const auto&) { jitter(x, 1e-9); }},
    {"skew", [](const auto& x, const auto& x2) { skew(x, x2, 1e-9); }},
};

TEST_F(ApiFreshPagesTest, ACallRepeatedOnOneLengthWithASampleIntervalTakesNoFreshPages) {
    const std::vector<double> x = squareWave(0.0), x2 = squareWave(0.5);
    for (const RepeatedCall& c : kRepeatedCalls) {
        c.measure(x, x2);
        const long before = minorFaults();
        c.measure(x, x2);
        const long pages = minorFaults() - before;
        EXPECT_LE(pages * 4096, c.limitBytes) << c.name << ": " << pages << " fresh pages";
    }
    releaseKeptMemory();
}

}  // namespace
}  // namespace quillet::test
