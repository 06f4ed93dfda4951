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

// `values` (named `valuesKey`) and f of equal length; every frequency
// finite and above the one before it (a swap of values and frequencies
// fails here); every linear value finite and at least 0, every level in dB
// a number below +inf (-inf dB is a power of 0).
void requireSpectrum(Samples values, const char* valuesKey, Samples f, SpectrumScale scale);

// The parts of requireSpectrum, for a measurement that reads only some of
// the bins: the lengths; every frequency finite and above the one before it;
// the values of bins first .. end - 1 (callers check the frequencies first,
// so that a refused frequency is told before a refused value).
void requireSpectrumShape(Samples values, const char* valuesKey, Samples f);
void requireFrequencies(Samples f);
void requireBinValues(Samples values, const char* valuesKey, Samples f, SpectrumScale scale, std::size_t first,
                      std::size_t end);

}  // namespace quillet
