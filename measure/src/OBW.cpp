#include "measure/src/OBW.h"

#include "runtime/host_math.h"

namespace quillet {

// Not yet computed: NaN results.
void OBW(const CallContext*, const DynArray<double>*, const DynArray<double>*, double, double, double,
         SizedResult* power, double* fLow, double* fHigh) {
    *power->value = *fLow = *fHigh = hm::nanValue();
}

}  // namespace quillet
