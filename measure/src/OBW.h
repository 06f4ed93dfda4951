#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/result_forms.h"

namespace quillet {

// Power in a band and the two frequencies bounding its occupied bandwidth.
void OBW(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f, double f1, double f2,
         double pctObw, SizedResult* power, double* fLow, double* fHigh);

}  // namespace quillet
