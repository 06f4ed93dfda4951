#include <algorithm>
#include <memory>
#include <string>

#include "quillet/call.h"
#include "quillet/large_pages.h"
#include "quillet/measurements.h"
#include "quillet/values_internal.h"

namespace quillet {
namespace {

// The eight 1x1 results are read straight from the host arrays.
LineStats lineStats(Samples x, Samples y) {
    double r[8];
    callAndRead("Statistics", {column(x.data, x.size), column(y.data, y.size)}, 8,
                [&](std::vector<host::ArrayPtr>& results) {
                    for (std::size_t k = 0; k < 8; ++k) r[k] = scalarOf(results[k].get());
                });
    return LineStats{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
}

}  // namespace

LineStats statistics(Samples y) {
    requireHostSize("y", y.size);
    requireSamples("y", y.size);
    // The abscissa 0, 1, ..., n - 1, written once (no zero fill first) and
    // block by block, so that an interrupt ends a long one. In large pages:
    // 800 MB of 4 KiB pages took 0.1 s to give back, after an interrupt too.
    constexpr std::size_t block = std::size_t{1} << 20;
    const std::unique_ptr<double[]> index(new double[y.size]);
    askForLargePages(index.get(), y.size * sizeof(double));
    for (std::size_t start = 0; start < y.size; start += block) {
        throwIfInterrupted("Statistics");
        const std::size_t end = std::min(y.size, start + block);
        for (std::size_t i = start; i < end; ++i) index[i] = static_cast<double>(i);
    }
    return lineStats(Samples(index.get(), y.size), y);
}

LineStats statistics(Samples y, Samples x) {
    requireHostSize("y", y.size);
    requireSamples("y", y.size);
    requireSameLength("x", x.size, "y", y.size);
    return lineStats(x, y);
}

}  // namespace quillet
