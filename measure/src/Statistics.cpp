#include "measure/src/Statistics.h"

#include "gateway/host_math.h"

namespace quillet {

// Not yet computed: NaN results.
void Statistics(const CallContext*, const DynArray<double>*, const DynArray<double>*, LineStatistics* result) {
    const double nan = hm::nanValue();
    *result = LineStatistics{nan, nan, nan, nan, nan, nan, nan, nan};
}

}  // namespace quillet
