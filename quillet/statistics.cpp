#include <algorithm>
#include <memory>
#include <string>

#include "quillet/call.h"
#include "quillet/measurements.h"

namespace quillet {
namespace {

LineStats lineStats(const Arg& x, Samples y) {
    const std::vector<Value> r = call("Statistics", {x, column(y.data, y.size)}, 8);
    return LineStats{scalarOf(r[0]), scalarOf(r[1]), scalarOf(r[2]), scalarOf(r[3]),
                     scalarOf(r[4]), scalarOf(r[5]), scalarOf(r[6]), scalarOf(r[7])};
}

}  // namespace

LineStats statistics(Samples y) {
    // The abscissa 0, 1, ..., n - 1, written once (no zero fill first) and
    // block by block, so that an interrupt ends a long one.
    constexpr std::size_t block = std::size_t{1} << 20;
    const std::unique_ptr<double[]> index(new double[y.size]);
    for (std::size_t start = 0; start < y.size; start += block) {
        throwIfInterrupted("Statistics");
        const std::size_t end = std::min(y.size, start + block);
        for (std::size_t i = start; i < end; ++i) index[i] = static_cast<double>(i);
    }
    return lineStats(column(index.get(), y.size), y);
}

LineStats statistics(Samples y, Samples x) {
    requireSameLength("x", x.size, "y", y.size);
    return lineStats(column(x.data, x.size), y);
}

}  // namespace quillet
