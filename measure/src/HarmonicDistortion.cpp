#include "measure/src/HarmonicDistortion.h"

#include "runtime/host_math.h"

namespace quillet {

// Not yet computed: empty columns and NaN scalars.
void HarmonicDistortion(const CallContext*, const DynArray<double>*, DynArray<double>*, double,
                        const SpectrumKind&, double, DynArray<double>*, DynArray<double>*, DynArray<double>*,
                        double* result4, double* result5, double* result6) {
    *result4 = *result5 = *result6 = hm::nanValue();
}

}  // namespace quillet
