#include <cmath>
#include <string>

#include "quillet/options.h"
#include "quillet/spectrum_checks_internal.h"

namespace quillet {
namespace {

std::string binOf(const char* key, std::size_t i) { return std::string(key) + "[" + std::to_string(i) + "]"; }

// Why `value` is no value of the scale; empty when it is one.
std::string faultOf(double value, SpectrumScale scale) {
    if (std::isnan(value)) return "nan";
    if (value == INFINITY) return "inf";
    if (scale == SpectrumScale::Linear && value < 0) return "negative (" + numberText(value) + ")";
    return "";
}

}  // namespace

void requireSpectrum(Samples values, const char* valuesKey, Samples f, SpectrumScale scale) {
    requireHostSize(valuesKey, values.size);
    requireSameLength("f", f.size, valuesKey, values.size);
    for (std::size_t i = 0; i < f.size; ++i) {
        if (!std::isfinite(f.data[i]))
            throw OptionError("f", "hold finite frequencies only: " + binOf("f", i) + " is " + numberText(f.data[i]));
        if (i > 0 && !(f.data[i] > f.data[i - 1]))
            throw OptionError("f", "increase from bin to bin (the values come first, the frequencies second): " +
                                       binOf("f", i) + " = " + numberText(f.data[i]) + " is not above " +
                                       binOf("f", i - 1) + " = " + numberText(f.data[i - 1]));
    }
    const char* const rule = scale == SpectrumScale::Linear ? "hold finite numbers of at least 0 only: "
                                                            : "hold numbers below inf only (dB; -inf is a power of 0): ";
    for (std::size_t i = 0; i < values.size; ++i) {
        const std::string fault = faultOf(values.data[i], scale);
        if (!fault.empty())
            throw OptionError(valuesKey, rule + binOf(valuesKey, i) + " (f = " + numberText(f.data[i]) + ") is " + fault);
    }
}

}  // namespace quillet
