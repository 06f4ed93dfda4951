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

// Main-channel power and the adjacent-to-main power ratios in decibels.
void ACPR(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f,
          const DynArray<double>* offsets, const AcprSettings& settings, double* mainPower,
          DynArray<double>* ratios);

}  // namespace quillet
