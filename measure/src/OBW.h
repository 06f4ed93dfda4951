#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/result_forms.h"

namespace quillet {

// Power in a band (result 1 of computeChannelPower) and the two frequencies
// below which (100 - pctObw)/2 and (100 + pctObw)/2 percent of it lie,
// counted from f1; NaN where they cannot be placed.
void OBW(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f, double f1, double f2,
         double pctObw, SizedResult* power, double* fLow, double* fHigh);

}  // namespace quillet
