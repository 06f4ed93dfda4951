/*
 * Turns one two-tone spectrum into distortion figures. imodDistortion finds the tones and the
 * third-order products; the tone frequencies then place the two second-order products, which are
 * looked up in a working spectrum built from the same input. Levels relative to a tone are plain
 * differences in dB.
 */
#include "quillet/two_tone.h"

#include <cmath>

#include "quillet/options.h"
#include "measure/spectra/working_spectrum.h"

namespace quillet {
namespace {

double decibelsOfPower(double power) { return 10.0 * std::log10(power); }

}  // namespace

TwoToneFigures twoToneFigures(Samples y, Samples f, double rbw, const TwoToneOptions& options) {
    if (options.gain) requireOption(option::gain, *options.gain);
    TwoToneFigures out{};
    out.tones = imodDistortion(y, f, rbw, options.form);
    const Intermodulation& m = out.tones;
    const WorkingSpectrum s = workingSpectrum(y, f, rbw, options.form, 2);
    const double f1 = m.frequencies[0], f2 = m.frequencies[1];
    // Tones at 1000 and 1100 put the products at 100 and 2100; index 0 is the difference and index
    // 1 the sum in both imd2 arrays.
    const std::array<double, 2> at = {f2 - f1, f1 + f2};
    for (size_t k = 0; k < at.size(); ++k) {
        const Component product = componentNear(s, at[k], rbw);
        out.imd2PowersDb[k] = decibelsOfPower(product.power);
        out.imd2Frequencies[k] = product.frequency;
    }
    const double p1 = m.powersDb[0], p2 = m.powersDb[1];
    out.imd2DifferenceDbc = out.imd2PowersDb[0] - p1;
    out.imd2SumDbc = out.imd2PowersDb[1] - p2;
    out.imd3LowerDbc = m.powersDb[2] - p1;
    out.imd3UpperDbc = m.powersDb[3] - p2;
    out.oip3Upper = m.toiUpper;
    out.oip3Lower = m.toiLower;
    // NaN carries through the subtractions, so a missing gain makes both input-referred intercepts
    // NaN without a branch.
    const double gain = options.gain.value_or(NAN);
    out.iip3Upper = m.toiUpper - gain;
    out.iip3Lower = m.toiLower - gain;
    return out;
}

TwoToneFigures twoToneFigures(const Spectrum& s, std::optional<double> rbw, const TwoToneOptions& options) {
    return twoToneFigures(s.pxx, s.f, rbw.value_or(s.rbw), options);
}

}  // namespace quillet
