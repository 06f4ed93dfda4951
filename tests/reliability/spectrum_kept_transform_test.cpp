// The transform a spectrum builds for its segment length is kept on the
// thread for the next spectrum of that length: what comes between two such
// spectra decides whether the second builds it again, as its operator new
// calls show (a transform and its window are the most of them).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "quillet/call.h"
#include "quillet/options.h"
#include "quillet/spectrum.h"
#include "support/failing_operator_new.h"

namespace quillet::test {
namespace {

std::vector<double> tone(size_t n) {
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.01 * static_cast<double>(i)) + 1e-3 * static_cast<double>(i % 7);
    return x;
}

int64_t newCallsOf(const std::function<void()>& work) {
    const int64_t before = operatorNewCalls();
    work();
    return operatorNewCalls() - before;
}

struct Between {
    const char* what;
    std::function<void(const std::vector<double>& x)> run;  // x's first samples are another length's segments
    bool rebuilds;                                          // the next spectrum of x's length
};

SpectrumOptions otherLength(const char* window, double beta) {
    SpectrumOptions o;
    o.window = window;
    o.beta = beta;
    o.segmentLength = 1000;
    return o;
}

const Between kBetween[] = {
    {"nothing", [](const std::vector<double>&) {}, false},
    {"a window refused for another length",
     [](const std::vector<double>& x) {
         EXPECT_THROW(spectrum(Samples(x.data(), x.size()), 1.0, otherLength("hamming", 14.0)), OptionError);
     },
     false},
    {"a Kaiser beta refused for another length",
     [](const std::vector<double>& x) {
         EXPECT_THROW(spectrum(Samples(x.data(), x.size()), 1.0, otherLength("kaiser", 701.0)), OptionError);
     },
     false},
    {"a spectrum of another length",
     [](const std::vector<double>& x) { spectrum(Samples(x.data(), x.size()), 1.0, otherLength("hann", 14.0)); },
     true},
    {"releaseKeptMemory", [](const std::vector<double>&) { releaseKeptMemory(); }, true},
};

// Lengths of the chirp (a prime above the mixed-radix FFT's radices), of
// the mixed-radix FFT and of Eigen's.
const size_t kLengths[] = {10007, 7 * 11 * 13 * 2, 4096};

TEST(SpectrumKeptTransform, IsBuiltAgainOnlyForAnotherLengthOrAfterRelease) {
    for (const size_t n : kLengths)
        for (const Between& between : kBetween) {
            const std::vector<double> x = tone(n);
            const auto measure = [&] { spectrum(Samples(x.data(), x.size()), 1.0); };
            measure();
            const int64_t repeated = newCallsOf(measure);
            between.run(x);
            const int64_t after = newCallsOf(measure);
            EXPECT_EQ(after > repeated, between.rebuilds)
                << "n = " << n << ", after " << between.what << ": " << after << " operator new calls, "
                << repeated << " repeated";
        }
}

}  // namespace
}  // namespace quillet::test
