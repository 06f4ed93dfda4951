// The statistics of values about a mean known already (a readout the entry
// point formed): what readoutStatistics does after its mean.
#pragma once

#include <cstddef>

#include "quillet/readout_statistics.h"

namespace quillet {

// s with its standard deviation about s.mean over the values that are
// numbers (s.count of them); the other fields as they are.
ReadoutStatistics statisticsAbout(const double* values, std::size_t count, ReadoutStatistics s);

}  // namespace quillet
