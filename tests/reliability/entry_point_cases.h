// Calls of every entry point on representative inputs, written once as plain
// values so that the reliability tests can pass them as host arrays (owned or
// lent), as C++ API arguments, and compare what comes back byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "quillet/values.h"

namespace quillet::test {

// One input after the entry-point name.
struct Input {
    enum class Kind { Column, Row, Scalar, Logical, Chars, ComplexColumn };
    Kind kind;
    std::vector<double> numbers;  // Column, Row, ComplexColumn (the real parts); Scalar holds one
    bool flag = false;            // Logical
    std::string text;             // Chars

    static Input column(std::vector<double> values) { return {Kind::Column, std::move(values), false, {}}; }
    static Input row(std::vector<double> values) { return {Kind::Row, std::move(values), false, {}}; }
    static Input number(double value) { return {Kind::Scalar, {value}, false, {}}; }
    static Input logical(bool value) { return {Kind::Logical, {}, value, {}}; }
    static Input chars(std::string value) { return {Kind::Chars, {}, false, std::move(value)}; }
    static Input complexColumn(std::vector<double> real) { return {Kind::ComplexColumn, std::move(real), false, {}}; }
};

struct EntryCase {
    std::string label;  // what the case exercises, for failure messages
    std::string entry;
    std::vector<Input> inputs;
    int32_t outCount;   // every result of the entry point
};

inline constexpr const char* entryPointNames[] = {"FindPeaks", "BilevelMetrics", "computeChannelPower", "OBW",
                                                  "ACPR", "HarmonicDistortion", "ImodDistortion", "Statistics"};

// Every entry point on inputs that take its longest paths (every switch of
// BilevelMetrics with measure lines, many harmonics, many peaks, ACPR with
// each filter) and its plainer ones; each call has about `n` samples.
std::vector<EntryCase> representativeCases(int32_t n);

// The host arrays of a case's inputs: owned copies, or double arrays that
// borrow the case's own elements (the C++ API lends its callers' data so).
std::vector<host::ArrayPtr> hostInputs(const EntryCase& c, bool borrowDoubles = false);

// Calls the case through the gateway, every result requested.
std::vector<host::ArrayPtr> callCase(const EntryCase& c, const std::vector<host::ArrayPtr>& inputs);

// The arguments of quillet::call for a case; double columns are lent from
// the case's elements.
std::vector<Arg> apiArgs(const EntryCase& c);

// Everything a host array holds (class, extents, elements, record fields,
// recursively) as bytes: two arrays hold the same iff their bytes are equal.
std::string arrayBytes(const HostArray* array);
std::string arrayBytes(const std::vector<host::ArrayPtr>& arrays);
std::string valueBytes(const std::vector<Value>& values);

// Signals the cases are made of.
std::vector<double> pulseTrain(int32_t n);                 // levels 0 and 1, ringing after each edge
std::vector<double> noise(int32_t n, uint64_t seed);       // normal
std::vector<double> ramp(int32_t n, double first, double step);

}  // namespace quillet::test
