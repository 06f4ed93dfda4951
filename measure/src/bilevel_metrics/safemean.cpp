/*
 * Averages a vector; with no elements the result is NaN, not 0.
 */
#include "kernels/reductions.h"
#include "measure/src/bilevel_metrics/bilevel_steps.h"
#include "runtime/host_math.h"

namespace quillet {

double safemean(const DynArray<double>* v) {
    const int32_t n = numel(v);
    if (n == 0) return hm::nanValue();
    return sum(v) / static_cast<double>(n);
}

}  // namespace quillet
