#include <cmath>
#include <string>

#include "quillet/options.h"
#include "quillet/spectrum_checks_internal.h"

namespace quillet {
namespace {

std::string binOf(const char* key, std::size_t i) { return std::string(key) + "[" + std::to_string(i) + "]"; }

bool acceptable(double value, SpectrumScale scale) {
    return scale == SpectrumScale::Linear ? value >= 0.0 && value < INFINITY : value < INFINITY;
}

// Why a value that is not acceptable is refused.
std::string faultOf(double value) {
    if (std::isnan(value)) return "nan";
    if (value == INFINITY) return "inf";
    return "negative (" + numberText(value) + ")";
}

}  // namespace

void requireSpectrumShape(Samples f, Samples values, const char* valuesKey) {
    requireHostSize(valuesKey, values.size);
    requireSameLength("f", f.size, valuesKey, values.size);
}

void requireFrequencies(Samples f) {
    for (std::size_t i = 0; i < f.size; ++i)
        if (!std::isfinite(f.data[i]))
            throw OptionError("f", "hold finite frequencies only: " + binOf("f", i) + " is " + numberText(f.data[i]));
}

void requireBinValues(Samples f, Samples values, const char* valuesKey, SpectrumScale scale, std::size_t first,
                      std::size_t end) {
    std::size_t i = first;
    while (i < end && acceptable(values.data[i], scale)) ++i;
    if (i == end) return;
    requireFrequencies(f);
    const char* const rule = scale == SpectrumScale::Linear ? "hold finite numbers of at least 0 only: "
                                                            : "hold numbers below inf only (dB; -inf is a power of 0): ";
    throw OptionError(valuesKey, rule + binOf(valuesKey, i) + " (f = " + numberText(f.data[i]) + ") is " +
                                     faultOf(values.data[i]));
}

void requireSpectrum(Samples f, Samples values, const char* valuesKey, SpectrumScale scale) {
    requireSpectrumShape(f, values, valuesKey);
    requireFrequencies(f);
    requireBinValues(f, values, valuesKey, scale, 0, values.size);
}

}  // namespace quillet
