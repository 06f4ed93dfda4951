#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

struct AcprSettings {
    double chanCtr;
    double nOffsets;
    double adjWidth;
    double filtShape;
    double filtCoeff;
    double chanWidth;
};

// Main-channel power and the adjacent-to-main power ratios in decibels:
// `ratios` becomes nOffsets x 2, row k the channels at chanCtr - offsets(k)
// and chanCtr + offsets(k). A negative ratio or main power raises
// "Vantor:toolbox:ElFunDomainError" ("log10"); a channel that cannot be
// measured gives NaN.
void ACPR(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f,
          const DynArray<double>* offsets, const AcprSettings& settings, double* mainPower,
          DynArray<double>* ratios);

}  // namespace quillet
