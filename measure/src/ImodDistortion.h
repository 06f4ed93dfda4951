#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/HarmonicDistortion.h"

namespace quillet {

// Tones and third-order products of a two-tone spectrum. The three fixed
// results hold 4 values each, in the order lower tone, upper tone, product
// at 2 x lower - upper, product at 2 x upper - lower: imdPowDb (dB), imdSpec
// (display units) and imdFreq. ydata is a private copy, used as the working
// density; xdata is only read.
void ImodDistortion(const CallContext* ctx, const DynArray<double>* xdata, DynArray<double>* ydata, double rbw,
                    const SpectrumKind& kind, double* imdPowDb, double* imdSpec, double* imdFreq, double* toiUpper,
                    double* toiLower);

}  // namespace quillet
