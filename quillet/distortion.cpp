/*
 * Measures the distortion of a spectrum by checking the arguments, passing them as columns and
 * scalars to an entry point named in call(), and unpacking the returned values by position into a
 * result struct. Both measurements share checkSpectrum, so a refused spectrum or bandwidth throws
 * before call() is reached. The Spectrum overloads only forward to the sample ones, while
 * distortionFigures works on powers already measured and makes no call.
 */
#include <cmath>

#include "quillet/call.h"
#include "quillet/distortion.h"
#include "quillet/spectrum_checks_internal.h"

namespace quillet {
namespace {

void checkSpectrum(Samples y, Samples f, double rbw, const SpectrumForm& form) {
    requireSpectrum(y, "y", f, form.db ? SpectrumScale::Decibel : SpectrumScale::Linear);
    if (f.size == 0) throw OptionError("f", "hold at least one bin");
    // NaN would also fail the next test, as it compares false with 0; testing it first gives it
    // its own message.
    if (std::isnan(rbw)) throw OptionError("rbw", "be a number, not NaN");
    if (!(rbw > 0.0) || std::isinf(rbw)) throw OptionError("rbw", "be a positive finite number");
}

void checkOrders(std::int64_t nHarmonics) {
    requireOption(option::nHarmonics, static_cast<double>(nHarmonics));
}

// at() throws std::out_of_range when fewer than four numbers came back; any beyond the fourth are
// ignored.
std::array<double, 4> fourOf(const Value& value) {
    std::array<double, 4> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = value.numbers.at(i);
    return out;
}

double decibels(double ratio) { return 10.0 * std::log10(ratio); }

}  // namespace

Harmonics harmonicDistortion(Samples y, Samples f, double rbw, const HarmonicOptions& options) {
    const SpectrumForm& form = options.form;
    checkSpectrum(y, f, rbw, form);
    checkOrders(options.nHarmonics);
    // The entry point takes f before y, the reverse of this function's parameters.
    std::vector<Value> r = call("HarmonicDistortion",
                                {column(f.data, f.size), column(y.data, y.size), rbw, form.powerSpectrum, form.db,
                                 form.twoSided, static_cast<double>(options.nHarmonics)},
                                6);
    return Harmonics{std::move(r[0].numbers), std::move(r[1].numbers), std::move(r[2].numbers),
                     scalarOf(r[3]),          scalarOf(r[4]),          scalarOf(r[5])};
}

Harmonics harmonicDistortion(const Spectrum& s, std::optional<double> rbw, const HarmonicOptions& options) {
    return harmonicDistortion(s.pxx, s.f, rbw.value_or(s.rbw), options);
}

DistortionFigures distortionFigures(const Harmonics& h) {
    // With no powers the NaN carries through to all five figures.
    const double fundamental = h.powers.empty() ? NAN : h.powers[0];
    DistortionFigures figures{};
    // Harmonics totalling 0.001 of the fundamental give -30 dB; a total of 0 gives -inf.
    figures.thd = decibels(h.totalHarmonicPower / fundamental);
    figures.snr = decibels(fundamental / h.noisePower);
    figures.sinad = decibels(fundamental / (h.noisePower + h.totalHarmonicPower));
    figures.sfdr = decibels(fundamental / h.maxSpurPower);
    // A sinad of 61.96 dB gives 60.2 / 6.02 = 10 bits.
    figures.enob = (figures.sinad - 1.76) / 6.02;
    return figures;
}

Intermodulation imodDistortion(Samples y, Samples f, double rbw, const SpectrumForm& form) {
    checkSpectrum(y, f, rbw, form);
    std::vector<Value> r = call("ImodDistortion",
                                {column(f.data, f.size), column(y.data, y.size), rbw, form.powerSpectrum, form.db,
                                 form.twoSided},
                                5);
    return Intermodulation{fourOf(r[0]), fourOf(r[1]), fourOf(r[2]), scalarOf(r[3]), scalarOf(r[4])};
}

// A given rbw replaces the spectrum's own and passes through the same checks.
Intermodulation imodDistortion(const Spectrum& s, std::optional<double> rbw, const SpectrumForm& form) {
    return imodDistortion(s.pxx, s.f, rbw.value_or(s.rbw), form);
}

}  // namespace quillet
