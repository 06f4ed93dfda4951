/*
 * Calls entry points through the host's gateway and builds argument lists for them, so that a test
 * need only name an entry point and check what comes back. Both forms of call end in the one
 * taking raw pointers, which puts the name in front; callError runs the same path and turns a
 * raise into a report. The lists from argsFor therefore leave the name out. The comparison helpers
 * treat doubles as bit patterns, and the fixture compares the host's live block count before and
 * after a test.
 */
#include "support/test_support.h"

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

namespace quillet::test {

std::vector<ArrayPtr> call(const std::string& name, const std::vector<HostArray*>& args, int32_t outCount) {
    // This local must outlive the gateway call, because inputs holds only bare pointers.
    ArrayPtr entryName = host::newCharRow(name);
    std::vector<HostArray*> inputs{entryName.get()};
    inputs.insert(inputs.end(), args.begin(), args.end());
    return host::callGateway(&xavFunction, inputs, outCount);
}

std::vector<ArrayPtr> call(const std::string& name, const std::vector<ArrayPtr>& args, int32_t outCount) {
    // The pointers are borrowed: args keeps the arrays alive until the call returns.
    std::vector<HostArray*> raw;
    for (const ArrayPtr& arg : args) raw.push_back(arg.get());
    return call(name, raw, outCount);
}

host::ErrorReport callError(const std::string& name, const std::vector<ArrayPtr>& args, int32_t outCount) {
    try {
        // Results are dropped here, and any exception other than host::CallError passes through to
        // the test.
        call(name, args, outCount);
    } catch (const host::CallError& error) {
        return error.report();
    }
    // ADD_FAILURE doesn't stop the test, so the caller goes on with an empty report.
    ADD_FAILURE() << name << " succeeded where it should have failed";
    return {};
}

bool waitFor(const std::atomic<bool>& flag) {
    // A steady clock keeps the deadline fixed when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

bool sameBits(double a, double b) {
    // NaNs are settled first, since two of them may differ in sign or payload and would fail the
    // byte comparison.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // Comparing bytes tells 0.0 from -0.0, which == would call equal.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult bitsEqual(const std::vector<double>& expected, const std::vector<double>& actual) {
    // Equal lengths also keep actual[i] in range in the loop below.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "length " << actual.size() << ", expected " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i) {
        if (!sameBits(expected[i], actual[i])) {
            std::ostringstream text;
            // Seventeen significant digits tell any two different finite doubles apart in the
            // message.
            text.precision(17);
            text << "element " << i << ": " << actual[i] << ", expected " << expected[i];
            return ::testing::AssertionFailure() << text.str();
        }
    }
    return ::testing::AssertionSuccess();
}

// Gives x and five name-value pairs, 1 + 5 * 2 = 11 arguments.
std::vector<ArrayPtr> findPeaksArgs(const std::vector<double>& x) {
    std::vector<ArrayPtr> args;
    args.push_back(col(x));
    args.push_back(chars("SortStr"));
    args.push_back(chars("ascend "));
    args.push_back(chars("Threshold"));
    args.push_back(scalar(0.0));
    args.push_back(chars("MinPeakHeight"));
    args.push_back(scalar(-INFINITY));
    args.push_back(chars("MinPeakDistance"));
    args.push_back(scalar(1.0));
    args.push_back(chars("NPeaks"));
    args.push_back(scalar(INFINITY));
    return args;
}

std::vector<ArrayPtr> bilevelArgs(const std::vector<double>& x, const std::vector<double>& t) {
    std::vector<ArrayPtr> args;
    args.push_back(col(x));
    args.push_back(col(t));
    args.push_back(logical(true));
    args.push_back(row({0.0, 1.0}));
    args.push_back(scalar(2.0));
    args.push_back(row({10.0, 50.0, 90.0}));
    args.push_back(scalar(0.0));
    args.push_back(row({0.0, 1.0}));
    args.push_back(logical(true));
    args.push_back(logical(true));
    args.push_back(logical(true));
    args.push_back(scalar(15.0));
    return args;
}

// A name that matches no branch gets an empty list.
std::vector<ArrayPtr> argsFor(const std::string& entryPoint) {
    std::vector<ArrayPtr> args;
    const std::vector<double> spectrum{1.0, 2.0, 4.0, 2.0, 1.0};
    const std::vector<double> freqs{0.0, 1.0, 2.0, 3.0, 4.0};
    if (entryPoint == "FindPeaks") return findPeaksArgs({0, 2, 0, 3, 0, 1, 0});
    if (entryPoint == "BilevelMetrics") return bilevelArgs({0, 0, 1, 1, 0, 0}, {0, 1, 2, 3, 4, 5});
    if (entryPoint == "computeChannelPower") {
        args.push_back(col(spectrum));
        args.push_back(col(freqs));
        args.push_back(scalar(1.0));
        args.push_back(scalar(3.0));
    } else if (entryPoint == "OBW") {
        args.push_back(col(spectrum));
        args.push_back(col(freqs));
        args.push_back(scalar(0.0));
        args.push_back(scalar(4.0));
        args.push_back(scalar(99.0));
    } else if (entryPoint == "ACPR") {
        args.push_back(col(spectrum));
        args.push_back(col(freqs));
        args.push_back(scalar(2.0));
        args.push_back(col({1.0}));
        // Five scalars follow the four arguments above, making nine.
        for (double v : {1.0, 1.0, 0.0, 0.0, 1.0}) args.push_back(scalar(v));
    } else if (entryPoint == "HarmonicDistortion" || entryPoint == "ImodDistortion") {
        // Frequencies come before the spectrum here, the reverse of the branches above.
        args.push_back(col(freqs));
        args.push_back(col(spectrum));
        args.push_back(scalar(1.0));
        args.push_back(logical(true));
        args.push_back(logical(false));
        args.push_back(logical(false));
        // The extra scalar makes seven arguments for HarmonicDistortion; ImodDistortion stops at
        // six.
        if (entryPoint == "HarmonicDistortion") args.push_back(scalar(3.0));
    } else if (entryPoint == "Statistics") {
        args.push_back(col({10, 20, 30}));
        args.push_back(col({1, 3, 2}));
    }
    return args;
}

// Runs after the test body, whose local arrays are gone by then, but before the fixture's members
// are destroyed, so an array held in a member would still count as live.
void LeakCheckedTest::TearDown() {
    EXPECT_EQ(host::allocationStats().liveBlocks, liveAtStart_) << "host blocks leaked";
}

}  // namespace quillet::test
