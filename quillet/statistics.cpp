#include "quillet/call.h"
#include "quillet/measurements.h"

namespace quillet {

LineStats statistics(const std::vector<double>& x, const std::vector<double>& y) {
    const std::vector<Value> r = call("Statistics", {x, y}, 8);
    return LineStats{scalarOf(r[0]), scalarOf(r[1]), scalarOf(r[2]), scalarOf(r[3]),
                     scalarOf(r[4]), scalarOf(r[5]), scalarOf(r[6]), scalarOf(r[7])};
}

}  // namespace quillet
