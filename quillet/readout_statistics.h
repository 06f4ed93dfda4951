// The spread of a readout over the transitions, cycles or edges it is a mean
// of: count, mean, sample standard deviation, extremes. Records combine
// without their values (the pairwise update of Chan, Golub and LeVeque).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quillet {

struct ReadoutStatistics {
    std::int64_t count = 0;  // values that are numbers; NaN values are left out
    double mean = NAN;  // sum in order over count; NaN over no value
    double std = NAN;   // sample standard deviation (n - 1); NaN below 2 values
    double min = NAN;
    double max = NAN;
};

// The statistics of values[0 .. count - 1], NaN values left out: the mean is
// their sum from the first divided by their count, the standard deviation
// sqrt(sum((v - mean)^2) / (count - 1)).
ReadoutStatistics readoutStatistics(const double* values, std::size_t count);

// The statistics of the values of a and b together, from a and b alone: the
// count and extremes exactly, the mean and standard deviation to rounding.
ReadoutStatistics combined(const ReadoutStatistics& a, const ReadoutStatistics& b);

}  // namespace quillet
