// The working spectrum of the distortion entry points, rebuilt by the API to
// know which bins they clear: the one-sided linear density, DC's bins and
// each tone's, cleared in the entry points' order. Not installed.
#pragma once

#include <vector>

#include "quillet/distortion.h"
#include "quillet/samples.h"

namespace quillet {

struct WorkingSpectrum {
    std::vector<double> f, density;        // one-sided frequencies and linear density
    std::vector<double> working;           // the density with DC and the tones cleared to 0
    std::vector<bool> dc;                  // per bin: cleared for DC
    std::vector<std::vector<bool>> tones;  // per tone, per bin: cleared for it (less DC's bins)
    double binWidth = NAN;                 // the mean spacing of f; NaN with fewer than 2 bins
};

// y made a one-sided linear density as `form` says; DC cleared (doubled
// first for a one-sided trace), then `tones` times the strongest bin left.
// With fewer than 2 bins nothing is cleared.
WorkingSpectrum workingSpectrum(Samples y, Samples f, double rbw, const SpectrumForm& form, int tones);

// The component the entry points measure near `frequency`: the largest
// working density of the first bin strictly within half a bin of it and its
// two neighbours, as a power (rbw x density), at that bin's frequency; both
// NaN when no bin is that near.
struct Component {
    double frequency, power;
};
Component componentNear(const WorkingSpectrum& s, double frequency, double rbw);

}  // namespace quillet
