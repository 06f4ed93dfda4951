#include "measure/src/computeChannelPower.h"

#include "runtime/host_math.h"

namespace quillet {

// Not yet computed: five NaN scalars.
void computeChannelPower(const CallContext*, const DynArray<double>*, const DynArray<double>*, double, double,
                         SizedResult results[5]) {
    for (int i = 0; i < 5; ++i) *results[i].value = hm::nanValue();
}

}  // namespace quillet
