#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/HarmonicDistortion.h"

namespace quillet {

// Tones and third-order products of a two-tone spectrum; the three fixed
// results hold 4 values each. ydata is a private copy the computation may
// overwrite.
void ImodDistortion(const CallContext* ctx, const DynArray<double>* xdata, DynArray<double>* ydata, double rbw,
                    const SpectrumKind& kind, double* result1, double* result2, double* result3, double* result4,
                    double* result5);

}  // namespace quillet
