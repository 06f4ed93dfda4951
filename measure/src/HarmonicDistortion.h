#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

struct SpectrumKind {
    bool isPowerSpec;
    bool isDecibelUnit;
    bool isTwoSided;
};

// Powers and frequencies of the fundamental and its harmonics of a one-tone
// spectrum. ydata is a private copy the computation may overwrite.
void HarmonicDistortion(const CallContext* ctx, const DynArray<double>* xdata, DynArray<double>* ydata,
                        double rbw, const SpectrumKind& kind, double numHarmonics, DynArray<double>* result1,
                        DynArray<double>* result2, DynArray<double>* result3, double* result4, double* result5,
                        double* result6);

}  // namespace quillet
