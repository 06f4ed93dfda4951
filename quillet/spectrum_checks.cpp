#include <algorithm>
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

// The first refused frequency of bins first .. end - 1 told by name; none
// found (another thread wrote f meanwhile) returns.
void tellRefusedFrequency(Samples f, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        // Read once: the message tells the frequencies the test refused.
        const double frequency = f.data[i];
        const double before = i > 0 ? f.data[i - 1] : -INFINITY;
        if (!std::isfinite(frequency))
            throw OptionError("f", "hold finite frequencies only: " + binOf("f", i) + " is " + numberText(frequency));
        if (i > 0 && !(frequency > before))
            throw OptionError("f", "increase from bin to bin (the values come first, the frequencies second): " +
                                       binOf("f", i) + " = " + numberText(frequency) + " is not above " +
                                       binOf("f", i - 1) + " = " + numberText(before));
    }
}

}  // namespace

void requireSpectrumShape(Samples values, const char* valuesKey, Samples f) {
    requireHostSize(valuesKey, values.size);
    requireSameLength("f", f.size, valuesKey, values.size);
}

void requireFrequencies(Samples f) {
    // Increasing from a finite first to a finite last frequency leaves every
    // one finite (a NaN is above nothing), so one comparison a bin streams as
    // a sum does, block by block; the first fault is searched only on failure.
    constexpr std::size_t kBlock = 4096;
    bool refused = f.size > 0 && !(std::fabs(f.data[0]) < INFINITY && std::fabs(f.data[f.size - 1]) < INFINITY);
    for (std::size_t first = 1; first < f.size && !refused; first += kBlock) {
        const std::size_t end = std::min(f.size, first + kBlock);
        int notIncreasing = 0;
        for (std::size_t i = first; i < end; ++i) notIncreasing |= !(f.data[i] > f.data[i - 1]);
        refused = notIncreasing != 0;
    }
    if (refused) tellRefusedFrequency(f, 0, f.size);
}

void requireBinValues(Samples values, const char* valuesKey, Samples f, SpectrumScale scale, std::size_t first,
                      std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
        // Read once: the message tells the value the test refused.
        const double value = values.data[i];
        if (acceptable(value, scale)) continue;
        const char* const rule = scale == SpectrumScale::Linear
                                     ? "hold finite numbers of at least 0 only: "
                                     : "hold numbers below inf only (dB; -inf is a power of 0): ";
        throw OptionError(valuesKey, rule + binOf(valuesKey, i) + " (f = " + numberText(f.data[i]) + ") is " +
                                         faultOf(value));
    }
}

void requireSpectrum(Samples values, const char* valuesKey, Samples f, SpectrumScale scale) {
    requireSpectrumShape(values, valuesKey, f);
    requireFrequencies(f);
    requireBinValues(values, valuesKey, f, scale, 0, values.size);
}

}  // namespace quillet
