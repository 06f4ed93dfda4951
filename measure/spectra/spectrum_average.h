// How spectrum combines the periodograms of its segments, bin by bin.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillet {

enum class SegmentAverage { Mean, Median, Max, Min };

// SpectrumOptions::average as an enum; throws OptionError("average") for a
// name that is none of mean, median, max, min.
SegmentAverage segmentAverageOf(const std::string& average);

// The median's bias for segments periodograms of chi-squared values of 2
// degrees of freedom: 1 + sum_i (1 / (2i + 1) - 1 / (2i)), i = 1 .. (segments
// - 1) / 2, the factor scipy.signal.welch(average="median") divides by.
double medianBias(std::size_t segments);

// Each bin's median over medianBias, maximum or minimum (not Mean) of the
// segments' powers, held segment after segment (bins values each), into out.
// A median of an even number of values is the mean of the middle two.
void combineSegments(SegmentAverage average, const std::vector<double>& powers, std::size_t bins, double* out);

}  // namespace quillet
