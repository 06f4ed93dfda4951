#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/result_forms.h"

namespace quillet {

// Power of a power spectral density between f1 and f2, the indices of the
// two edge bins and the parts of those bins outside the band.
void computeChannelPower(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f,
                         double f1, double f2, SizedResult results[5]);

}  // namespace quillet
