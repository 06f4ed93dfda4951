/*
 * Reduces the segments' powers to one value per bin by median, maximum or minimum.
 * segmentAverageOf turns the option's name into the enum that combineSegments switches on.
 * combineSegments gathers each bin across the segments into one reused vector; for Mean it leaves
 * out untouched.
 */
#include <algorithm>

#include "quillet/options.h"
#include "measure/spectra/spectrum_average.h"

namespace quillet {
namespace {

// The median of values (reordered).
double medianOf(std::vector<double>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    // nth_element leaves nothing larger before middle, so the lower middle value is that part's
    // maximum: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
    return (*std::max_element(values.begin(), middle) + *middle) / 2.0;
}

}  // namespace

SegmentAverage segmentAverageOf(const std::string& average) {
    if (average == "mean") return SegmentAverage::Mean;
    if (average == "median") return SegmentAverage::Median;
    if (average == "max") return SegmentAverage::Max;
    if (average == "min") return SegmentAverage::Min;
    requireChoice(option::average, average);
    return SegmentAverage::Mean;  // one of the four above
}

double medianBias(std::size_t segments) {
    double sum = 0.0;
    // One or two segments skip the loop, giving 1; three or four give 1 + 1/3 - 1/2 = 0.833.
    for (std::size_t i = 1; i <= (segments - 1) / 2; ++i) {
        const double twice = 2.0 * static_cast<double>(i);
        sum += 1.0 / (twice + 1.0) - 1.0 / twice;
    }
    return 1.0 + sum;
}

void combineSegments(SegmentAverage average, const std::vector<double>& powers, std::size_t bins, double* out) {
    const std::size_t segments = powers.size() / bins;
    std::vector<double> bin(segments);
    const double bias = average == SegmentAverage::Median ? medianBias(segments) : 1.0;
    for (std::size_t k = 0; k < bins; ++k) {
        // Refilled for every bin, since medianOf reorders it.
        for (std::size_t s = 0; s < segments; ++s) bin[s] = powers[s * bins + k];
        switch (average) {
            case SegmentAverage::Median: out[k] = medianOf(bin) / bias; break;
            case SegmentAverage::Max: out[k] = *std::max_element(bin.begin(), bin.end()); break;
            case SegmentAverage::Min: out[k] = *std::min_element(bin.begin(), bin.end()); break;
            case SegmentAverage::Mean: break;  // summed as the segments are transformed
        }
    }
}

}  // namespace quillet
