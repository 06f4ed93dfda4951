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
    std::vector<double> index(y.size);
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<double>(i);
    return lineStats(Arg(std::move(index)), y);
}

LineStats statistics(Samples y, Samples x) {
    requireSameLength("x", x.size, "y", y.size);
    return lineStats(column(x.data, x.size), y);
}

}  // namespace quillet
