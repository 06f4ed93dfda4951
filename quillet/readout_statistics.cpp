/*
 * Forms the statistics of a list of readouts in two passes, and merges two such records without
 * their values. The first pass skips NaN and finds count, sum and extremes; statisticsAbout then
 * needs that count and mean for the squared deviations.
 */
#include "quillet/readout_statistics.h"

#include <algorithm>
#include <cmath>

#include "quillet/readout_statistics_internal.h"

namespace quillet {

ReadoutStatistics readoutStatistics(const double* values, std::size_t count) {
    ReadoutStatistics s;
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double v = values[i];
        if (std::isnan(v)) continue;
        sum += v;
        // The first number replaces the initial NaN, which std::min and std::max would otherwise
        // keep.
        s.min = s.count == 0 ? v : std::min(s.min, v);
        s.max = s.count == 0 ? v : std::max(s.max, v);
        ++s.count;
    }
    if (s.count > 0) s.mean = sum / static_cast<double>(s.count);
    return statisticsAbout(values, count, s);
}

ReadoutStatistics statisticsAbout(const double* values, std::size_t count, ReadoutStatistics s) {
    if (s.count < 2) {
        s.std = NAN;
        return s;
    }
    double squares = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isnan(values[i])) squares += (values[i] - s.mean) * (values[i] - s.mean);
    s.std = std::sqrt(squares / static_cast<double>(s.count - 1));
    return s;
}

ReadoutStatistics combined(const ReadoutStatistics& a, const ReadoutStatistics& b) {
    // An empty record has a NaN mean, which would spread into the result.
    if (b.count == 0) return a;
    if (a.count == 0) return b;
    const double na = static_cast<double>(a.count);
    const double nb = static_cast<double>(b.count);
    const double n = na + nb;
    const auto squares = [](const ReadoutStatistics& s) {
        // A single value has a NaN std but no spread of its own, so it adds 0.
        return s.count < 2 ? 0.0 : s.std * s.std * static_cast<double>(s.count - 1);
    };
    const double delta = b.mean - a.mean;
    ReadoutStatistics s;
    s.count = a.count + b.count;
    s.mean = a.mean + delta * (nb / n);
    // Both counts are at least 1 here, so n - 1 is not 0. Merging {1, 3} with {5}: delta 3,
    // squares 2 + 0 + 9 * 2 / 3 = 8, std sqrt(8 / 2) = 2.
    s.std = std::sqrt((squares(a) + squares(b) + delta * delta * (na * nb / n)) / (n - 1));
    s.min = std::min(a.min, b.min);
    s.max = std::max(a.max, b.max);
    return s;
}

}  // namespace quillet
