// Calling the two distortion measurements through the gateway on small
// spectra, checking after every call that the caller's inputs are unchanged.
#pragma once

#include <cstring>
#include <vector>

#include "support/test_support.h"

namespace quillet::test {

struct SpectrumInput {
    std::vector<double> f, y;
    double rbw = 1.0;
    bool isPowerSpec = false, isDecibelUnit = false, isTwoSided = false;
};

// xdata, ydata, rbw and the three flags.
inline std::vector<ArrayPtr> spectrumArgs(const SpectrumInput& in) {
    std::vector<ArrayPtr> args;
    args.push_back(col(in.f));
    args.push_back(col(in.y));
    args.push_back(scalar(in.rbw));
    args.push_back(logical(in.isPowerSpec));
    args.push_back(logical(in.isDecibelUnit));
    args.push_back(logical(in.isTwoSided));
    return args;
}

inline bool sameBytes(const std::vector<double>& expected, const HostArray* array) {
    const std::vector<double> actual = host::doubleValues(array);
    return actual.size() == expected.size() &&
           (expected.empty() || std::memcmp(actual.data(), expected.data(), expected.size() * sizeof(double)) == 0);
}

// Calls `name`; on success and on failure alike xdata and ydata must still
// hold the caller's bytes. Returns the results, or none when the call failed
// (its report in *failure).
inline std::vector<ArrayPtr> callKeepingInputs(const std::string& name, const SpectrumInput& in,
                                               std::vector<ArrayPtr> extra, int32_t outCount,
                                               host::ErrorReport* failure = nullptr) {
    std::vector<ArrayPtr> args = spectrumArgs(in);
    for (ArrayPtr& a : extra) args.push_back(std::move(a));
    std::vector<ArrayPtr> results;
    try {
        results = call(name, args, outCount);
    } catch (const host::CallError& error) {
        if (failure == nullptr) ADD_FAILURE() << name << " failed: " << error.what();
        else *failure = error.report();
    }
    EXPECT_TRUE(sameBytes(in.f, args[0].get())) << "xdata changed";
    EXPECT_TRUE(sameBytes(in.y, args[1].get())) << "ydata changed";
    return results;
}

// A noise floor that rises and falls bin by bin, 1/8 at odd 1-based bins and
// 1/16 at even ones, so that the clearing of a peak at an odd bin takes the
// peak and one bin on each side.
inline std::vector<double> alternatingFloor(size_t n) {
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i) y[i] = i % 2 == 0 ? 0.125 : 0.0625;
    return y;
}

inline std::vector<double> evenlySpaced(size_t n, double first = 0.0, double step = 1.0) {
    std::vector<double> f(n);
    for (size_t i = 0; i < n; ++i) f[i] = first + static_cast<double>(i) * step;
    return f;
}

}  // namespace quillet::test
