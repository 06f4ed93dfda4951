// Helpers shared by the tests: calling entry points through the gateway,
// checking raised errors, and a fixture that proves nothing leaked.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "gateway/exports.h"
#include "host/host_api.h"
#include "quillet/result_array.h"

namespace quillet::test {

using host::ArrayPtr;

// Calls entry point `name` with the arguments; the results belong to the caller.
std::vector<ArrayPtr> call(const std::string& name, const std::vector<HostArray*>& args, int32_t outCount);
std::vector<ArrayPtr> call(const std::string& name, const std::vector<ArrayPtr>& args, int32_t outCount);

// The report of a call that must fail.
host::ErrorReport callError(const std::string& name, const std::vector<ArrayPtr>& args, int32_t outCount);

// Waits for `flag`, for ten seconds at most (a fault must not hang the test).
bool waitFor(const std::atomic<bool>& flag);

// Bit-exact double comparison (NaN equals NaN of any payload sign only if both NaN).
bool sameBits(double a, double b);
::testing::AssertionResult bitsEqual(const std::vector<double>& expected, const std::vector<double>& actual);
// The same for the elements of a ResultArray (a template, so that braced
// lists still pick the form above).
template <class Array, class = std::enable_if_t<std::is_same_v<Array, ResultArray<double>>>>
::testing::AssertionResult bitsEqual(const std::vector<double>& expected, const Array& actual) {
    return bitsEqual(expected, std::vector<double>(actual.begin(), actual.end()));
}

inline ArrayPtr col(const std::vector<double>& v) { return host::newDoubleColumn(v); }
inline ArrayPtr scalar(double v) { return host::newDoubleScalar(v); }
inline ArrayPtr logical(bool v) { return host::newLogicalScalar(v); }
inline ArrayPtr chars(const std::string& s) { return host::newCharRow(s); }
inline ArrayPtr row(const std::vector<double>& v) { return host::newDoubleRow(v); }

// Valid argument lists of each entry point (after the name).
std::vector<ArrayPtr> findPeaksArgs(const std::vector<double>& x);
std::vector<ArrayPtr> bilevelArgs(const std::vector<double>& x, const std::vector<double>& t);
std::vector<ArrayPtr> argsFor(const std::string& entryPoint);

// Every test in a fixture derived from this one checks that the host's live
// blocks are back where they started once the test's arrays are released.
class LeakCheckedTest : public ::testing::Test {
protected:
    void SetUp() override { liveAtStart_ = host::allocationStats().liveBlocks; }
    void TearDown() override;

private:
    int64_t liveAtStart_ = 0;
};

}  // namespace quillet::test
