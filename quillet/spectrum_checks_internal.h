// The checks of a spectrum given to a measurement by meaning, each throwing
// OptionError: the name of the first bin refused, its value and frequency
// ("pxx must hold finite numbers of at least 0 only: pxx[17] (f = 1700) is
// nan"). Used by the API's implementation; not installed.
#pragma once

#include <cstddef>

#include "quillet/samples.h"

namespace quillet {

// The values a spectrum's bins hold: linear powers or densities, or levels
// in dB.
enum class SpectrumScale { Linear, Decibel };

// f and `values` (named `valuesKey`) of equal length; every frequency
// finite; every linear value finite and at least 0, every level in dB a
// number below +inf (-inf dB is a power of 0).
void requireSpectrum(Samples f, Samples values, const char* valuesKey, SpectrumScale scale);

// The parts of requireSpectrum, for a measurement that reads only some of
// the bins: the lengths; every frequency finite; the values of bins
// first .. end - 1 (a refused value is told after a refused frequency, as
// requireSpectrum tells them).
void requireSpectrumShape(Samples f, Samples values, const char* valuesKey);
void requireFrequencies(Samples f);
void requireBinValues(Samples f, Samples values, const char* valuesKey, SpectrumScale scale, std::size_t first,
                      std::size_t end);

}  // namespace quillet
