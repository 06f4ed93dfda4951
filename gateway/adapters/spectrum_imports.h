// The imports the spectral adapters share, in the order of their inputs:
// the band of a power spectral density (channel power, OBW) and the
// spectrum of the distortion measurements.
#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/HarmonicDistortion.h"

namespace quillet {

struct Band {
    double f1;
    double f2;
};

// Inputs 1 to 4: Pxx and f (columns) and the band's edges f1 and f2.
Band importBand(const CallContext* ctx, HostArray* const* in, DynArray<double>* Pxx, DynArray<double>* f);

struct SpectrumInput {
    double rbw;
    SpectrumKind kind;
};

// Inputs 1 to 6: xdata, ydata (a private copy: the computation may
// overwrite it), rbw, isPowerSpec, isDecibelUnit and isTwoSided.
SpectrumInput importSpectrumInput(const CallContext* ctx, HostArray* const* in, DynArray<double>* xdata,
                                  DynArray<double>* ydata);

}  // namespace quillet
