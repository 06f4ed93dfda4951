#include "measure/src/FindPeaks.h"

namespace quillet {

// Not yet computed: both results stay empty.
void FindPeaks(const CallContext*, const DynArray<double>*, const char*, double, double, double, double,
               DynArray<double>*, DynArray<double>*) {}

}  // namespace quillet
