#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

struct SpectrumKind {
    bool isPowerSpec;
    bool isDecibelUnit;
    bool isTwoSided;
};

struct HarmonicScalars {
    double totHarmPow;  // summed power of the harmonics 2 ... numHarmonics found
    double noisePow;    // remaining density integrated, cleared bins at the median
    double maxSpurPow;  // largest remaining bin (as a power) or harmonic
};

// Powers and frequencies of the fundamental and its harmonics of a one-tone
// spectrum: harmPow, harmSpec (the same in display units) and harmFreq hold
// numHarmonics values each, NaN where a component is not found. ydata is a
// private copy, used as the working density; xdata is only read.
void HarmonicDistortion(const CallContext* ctx, const DynArray<double>* xdata, DynArray<double>* ydata,
                        double rbw, const SpectrumKind& kind, double numHarmonics, DynArray<double>* harmPow,
                        DynArray<double>* harmSpec, DynArray<double>* harmFreq, HarmonicScalars* scalars);

}  // namespace quillet
