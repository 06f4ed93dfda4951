#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quillet/call.h"
#include "quillet/measurements.h"
#include "quillet/peak_properties_internal.h"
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

// The 1-based locations (whole numbers from 1 to 2**31 - 1) become 0-based
// indices where they stand. A whole double v below 2**52 is the low bits of
// v + 2**52, so its index is those bits less those of 2**52 and 1:
// static_cast<std::int64_t>(v) - 1, two at a time.
ResultArray<std::int64_t> takeIndices(HostArray* array) {
    const auto count = static_cast<std::size_t>(host::elementCount(array));
    ResultArray<std::int64_t> indices(reinterpret_cast<std::int64_t*>(host::takeDoubleData(array)), count,
                                      host::returnTakenBlock);
    auto* bytes = reinterpret_cast<unsigned char*>(indices.data());
    constexpr double Shift = 4503599627370496.0;  // 2**52
    constexpr std::uint64_t Less = 0x4330000000000001;  // the bits of 2**52, and 1
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128d shift = _mm_set1_pd(Shift);
    const __m128i less = _mm_set1_epi64x(static_cast<long long>(Less));
    for (; i + 2 <= count; i += 2) {
        double* at = reinterpret_cast<double*>(bytes + i * sizeof(double));
        const __m128i shifted = _mm_castpd_si128(_mm_add_pd(_mm_loadu_pd(at), shift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_sub_epi64(shifted, less));
    }
#endif
    for (; i < count; ++i) {
        double shifted;
        std::memcpy(&shifted, bytes + i * sizeof shifted, sizeof shifted);
        shifted += Shift;
        std::uint64_t index;
        std::memcpy(&index, &shifted, sizeof index);
        index -= Less;
        std::memcpy(bytes + i * sizeof index, &index, sizeof index);
    }
    return indices;
}

void requireRange(const char* key, const std::optional<PeakRange>& range, std::size_t n) {
    if (!range) return;
    for (const PeakLimit* limit : {&range->min, &range->max}) {
        if (limit->open()) continue;
        if (limit->perSample())
            requireSameLength(key, limit->perSample()->size, "x", n);
        else
            requireNumber(key, limit->at(0));
    }
}

}  // namespace

Peaks entryPointPeaks(Samples x, const PeakOptions& options) {
    // Name-value pairs in the entry point's fixed order; the names only need
    // their exact lengths, and any order but "descend" is by location. A
    // count of 0 is applied here: the entry point refuses it on one peak.
    // The names and numbers are lent (1xK char rows, 1x1 arrays), like the
    // signal: no copy of them.
    const bool none = options.nPeaks && *options.nPeaks == 0;
    const double nPeaks = options.nPeaks && !none ? static_cast<double>(*options.nPeaks) : INFINITY;
    const double threshold = options.threshold;
    const double minHeight = options.minHeight;
    const double minDistance = entryPointDistance(options.minDistance);
    Peaks peaks;
    callAndRead("FindPeaks",
                {column(x.data, x.size), charRow("SortStr"), charRow(options.sort == PeakSort::Descend ? "descend" : "ascend "),
                 charRow("Threshold"), matrix(1, 1, &threshold), charRow("MinPeakHeight"), matrix(1, 1, &minHeight),
                 charRow("MinPeakDistance"), matrix(1, 1, &minDistance), charRow("NPeaks"), matrix(1, 1, &nPeaks)},
                2, [&](std::vector<host::ArrayPtr>& r) {
                    if (none) return;
                    peaks.values = takenDoubles(r[0].get());
                    peaks.indices = takeIndices(r[1].get());
                });
    return peaks;
}

Peaks findPeaks(Samples x, const PeakOptions& options) {
    requireRange("plateau_size", options.plateauSize, x.size);
    requireOption(option::minHeight, options.minHeight);
    requireOption(option::threshold, options.threshold);
    requireOption(option::minDistance, options.minDistance);
    requireRange("prominence", options.prominence, x.size);
    requireRange("width", options.width, x.size);
    halfWindow(options.wlen, x.size);
    requireOption(option::relHeight, options.relHeight);
    if (options.nPeaks) requireOption(option::nPeaks, static_cast<double>(*options.nPeaks));
    const bool properties = options.plateauSize || options.prominence || options.width;
    return properties ? peaksWithProperties(x, options) : entryPointPeaks(x, options);
}

}  // namespace quillet
