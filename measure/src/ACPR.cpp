#include "measure/src/ACPR.h"

#include "runtime/host_math.h"

namespace quillet {

// Not yet computed: NaN power and no ratios.
void ACPR(const CallContext*, const DynArray<double>*, const DynArray<double>*, const DynArray<double>*,
          const AcprSettings&, double* mainPower, DynArray<double>*) {
    *mainPower = hm::nanValue();
}

}  // namespace quillet
