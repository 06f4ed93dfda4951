#include <cmath>
#include <cstdint>

#include "quillet/call.h"
#include "quillet/large_pages.h"
#include "quillet/measurements.h"
#include "quillet/values_internal.h"

namespace quillet {
namespace {

// The entry point thins peaks only when its distance is not exactly 1, and
// compares integer locations: below 1 nothing can be removed, so the step is
// skipped; exactly 1 runs it as the next double above 1, which selects the
// same integer distances.
double entryPointDistance(double minDistance) {
    if (minDistance < 1.0) return 1.0;
    return minDistance == 1.0 ? std::nextafter(1.0, 2.0) : minDistance;
}

}  // namespace

Peaks findPeaks(Samples x, const PeakOptions& options) {
    requireNumber("min_height", options.minHeight);
    requireNonNegative("threshold", options.threshold);
    requireNonNegative("min_distance", options.minDistance);
    if (options.nPeaks && *options.nPeaks < 0)
        throw OptionError("n_peaks", "be at least 0, not " + std::to_string(*options.nPeaks));

    // Name-value pairs in the entry point's fixed order; the names only need
    // their exact lengths, and any order but "descend" is by location. A
    // count of 0 is applied here: the entry point refuses it on one peak.
    const bool none = options.nPeaks && *options.nPeaks == 0;
    const double nPeaks = options.nPeaks && !none ? static_cast<double>(*options.nPeaks) : INFINITY;
    // The results are read straight from the host arrays, each released as
    // soon as it is read: many peaks make them large. The values are copied
    // by a plain loop (memcpy's rep movsb ran at a few GB/s here), the
    // indices converted as they are appended.
    // The numbers are lent as 1x1 arrays, like the signal: no copy of them.
    const double threshold = options.threshold;
    const double minHeight = options.minHeight;
    const double minDistance = entryPointDistance(options.minDistance);
    Peaks peaks;
    callAndRead("FindPeaks",
                {column(x.data, x.size), "SortStr", options.sort == PeakSort::Descend ? "descend" : "ascend ",
                 "Threshold", matrix(1, 1, &threshold), "MinPeakHeight", matrix(1, 1, &minHeight),
                 "MinPeakDistance", matrix(1, 1, &minDistance), "NPeaks", matrix(1, 1, &nPeaks)},
                2, [&](std::vector<host::ArrayPtr>& r) {
                    if (none) return;
                    const double* values = host::doubleData(r[0].get());
                    const int32_t count = host::elementCount(r[0].get());
                    peaks.values.reserve(static_cast<std::size_t>(count));
                    askForLargePages(peaks.values.data(), static_cast<std::size_t>(count) * sizeof(double));
                    peaks.values.resize(static_cast<std::size_t>(count));
                    for (int32_t i = 0; i < count; ++i) peaks.values[static_cast<std::size_t>(i)] = values[i];
                    r[0].reset();
                    const double* locations = host::doubleData(r[1].get());
                    const int32_t located = host::elementCount(r[1].get());
                    peaks.indices.reserve(static_cast<std::size_t>(located));
                    askForLargePages(peaks.indices.data(), static_cast<std::size_t>(located) * sizeof(std::int64_t));
                    for (int32_t i = 0; i < located; ++i)
                        peaks.indices.push_back(static_cast<std::int64_t>(locations[i]) - 1);
                });
    return peaks;
}

}  // namespace quillet
