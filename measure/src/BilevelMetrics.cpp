#include "measure/src/BilevelMetrics.h"

#include "runtime/host_math.h"

namespace quillet {

// Not yet computed: every fixed result reads NaN and there are no lines.
void BilevelMetrics(const CallContext*, const DynArray<double>*, const DynArray<double>*, double*,
                    const BilevelSettings&, double* result2, double* result3, double* result4,
                    DynArray<MeasureLine>*) {
    for (int i = 0; i < 9; ++i) result2[i] = hm::nanValue();
    for (int i = 0; i < 8; ++i) result3[i] = result4[i] = hm::nanValue();
}

}  // namespace quillet
