#include "measure/src/ImodDistortion.h"

#include "runtime/host_math.h"

namespace quillet {

// Not yet computed: NaN results.
void ImodDistortion(const CallContext*, const DynArray<double>*, DynArray<double>*, double, const SpectrumKind&,
                    double* result1, double* result2, double* result3, double* result4, double* result5) {
    for (int i = 0; i < 4; ++i) result1[i] = result2[i] = result3[i] = hm::nanValue();
    *result4 = *result5 = hm::nanValue();
}

}  // namespace quillet
