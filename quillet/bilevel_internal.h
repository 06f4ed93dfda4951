// What the functions by meaning of BilevelMetrics share: the polarity
// formula, the levels of a call, and why the entry point refused a record.
#pragma once

#include <array>
#include <optional>

#include "quillet/sample_error.h"
#include "quillet/samples.h"

namespace quillet {

// The polarity formula the computation chooses a level by: a when rising,
// b when falling, up to its rounding.
inline double polaritySelect(double polarity, double a, double b) { return (polarity * (a - b) + (a + b)) * 0.5; }

// The levels of one call as the entry point forms them, in x units.
struct BilevelLevels {
    double lowerStateBound;      // lower state level + tolerance
    double upperStateBound;      // upper state level - tolerance
    std::array<double, 3> refs;  // lower, middle, upper reference level
};

// Why BilevelMetrics refused a record when one of its crossing searches
// found no position: the fault of the first transition, in time order,
// whose middle, start or end crossing the entry point's own tests do not
// find. Either a NaN sample where the waveform crosses the middle reference
// level (the first NaN between the last sample on one side of it and the
// first on the other), or the last state sample before the transition or
// the first after it lying past a reference level (the state bands reach
// beyond it). None when every transition's crossings are found. tolerance
// and refLevels (%) are only named in the message.
std::optional<SampleError> crossingFault(Samples x, Samples t, const BilevelLevels& levels, double tolerance,
                                         const std::array<double, 3>& refLevels);

}  // namespace quillet
