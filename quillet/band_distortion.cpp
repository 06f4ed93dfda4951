/*
 * Measures the distortion of a tone from its spectrum, once by harmonics alone and once by
 * everything left in a band. The harmonic figures come from harmonicDistortion; the residual is
 * built bin by bin from the working spectrum, optionally weighted, and integrated by channelPower.
 * Both readings use the same y, f, rbw and form, so their figures describe the same spectrum.
 * Quantities that cannot be formed come out as NaN.
 */
#include "quillet/band_distortion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "quillet/options.h"
#include "quillet/spectral.h"
#include "measure/spectra/working_spectrum.h"

namespace quillet {
namespace {

void checkOptions(const BandDistortionOptions& o) {
    const auto [lo, hi] = o.band;
    if (std::isnan(lo) || std::isnan(hi)) throw OptionError("band", "be two numbers, not NaN");
    // The upper end may be infinite, as it is later clipped to the spectrum; the start may not.
    if (!(lo >= 0.0) || std::isinf(lo)) throw OptionError("band", "start at a finite frequency of at least 0");
    if (!(hi > lo)) throw OptionError("band", "end above its start: " + numberText(lo) + ", " + numberText(hi));
    if (!o.weighting.empty()) requireChoice(option::weighting, o.weighting);
    if (o.fullScale) requireOption(option::fullScale, *o.fullScale);
}

double decibels(double ratio) { return 10.0 * std::log10(ratio); }
// The square root turns a power ratio into an amplitude ratio: 0.0001 gives 1 percent, and
// decibels gives -40 for it.
double percent(double ratio) { return 100.0 * std::sqrt(ratio); }

}  // namespace

// Returns a power gain, hence the square, scaled to exactly 1 at 1000 Hz; at 0 Hz it is 0.
double aWeighting(double frequency) {
    const auto response = [](double x) {
        const double x2 = x * x;
        return 12194.0 * 12194.0 * x2 * x2 /
               ((x2 + 20.6 * 20.6) * std::sqrt((x2 + 107.7 * 107.7) * (x2 + 737.9 * 737.9)) * (x2 + 12194.0 * 12194.0));
    };
    const double gain = response(frequency) / response(1000.0);
    return gain * gain;
}

BandDistortion bandDistortion(Samples y, Samples f, double rbw, const BandDistortionOptions& options) {
    checkOptions(options);
    const Harmonics h = harmonicDistortion(y, f, rbw, options.harmonics);
    const WorkingSpectrum s = workingSpectrum(y, f, rbw, options.harmonics.form, 1);

    BandDistortion out{};
    const double fundamental = h.powers[0];
    const double harmonics = h.totalHarmonicPower;
    out.thd = distortionFigures(h).thd;
    out.thdPercent = percent(harmonics / fundamental);
    // The R figures divide by fundamental plus harmonics: powers 99 and 1 give -20 dB and 10
    // percent.
    out.thdR = decibels(harmonics / (fundamental + harmonics));
    out.thdRPercent = percent(harmonics / (fundamental + harmonics));

    const size_t n = s.f.size();
    double fundamentalSum = 0.0;
    // Bins of DC and the fundamental stay zero instead of being dropped, so residual remains
    // aligned with s.f. Harmonics stay in it, and the weighting never touches the fundamental.
    std::vector<double> residual(n, 0.0);
    const bool weighted = options.weighting == "A";
    for (size_t i = 0; i < n; ++i) {
        if (s.dc[i]) continue;
        if (s.tones[0][i]) {
            fundamentalSum += s.density[i];
        } else {
            residual[i] = weighted ? s.density[i] * aWeighting(s.f[i]) : s.density[i];
        }
    }
    out.fundamentalPower = fundamentalSum * s.binWidth;
    const double half = s.binWidth * 0.5;
    // Each bin reaches half a width to either side. With bins 0 to 100 spaced 10, a band of 20 to
    // 1000 is clipped to 20 to 105. Fewer than two bins give NaN, which makes the comparison below
    // false.
    const double lo = n < 2 ? NAN : std::max(options.band[0], s.f.front() - half);
    const double hi = n < 2 ? NAN : std::min(options.band[1], s.f.back() + half);
    const bool inside = lo < hi;
    out.bandLow = inside ? lo : NAN;
    out.bandHigh = inside ? hi : NAN;
    out.residualPower = inside ? channelPower(residual, s.f, lo, hi).power : NAN;

    const double r = out.residualPower, p = out.fundamentalPower;
    out.thdN = decibels(r / p);
    out.thdNPercent = percent(r / p);
    out.thdNR = decibels(r / (p + r));
    out.thdNRPercent = percent(r / (p + r));
    out.bandSinad = decibels(p / r);
    // A sine of amplitude A has power A * A / 2, so full scale 2 means 2. Without a full scale,
    // both dBFS figures are NaN.
    const double fullScalePower = options.fullScale ? *options.fullScale * *options.fullScale / 2.0 : NAN;
    out.fundamentalDbfs = decibels(p / fullScalePower);
    out.residualDbfs = decibels(r / fullScalePower);
    return out;
}

BandDistortion bandDistortion(const Spectrum& s, std::optional<double> rbw, const BandDistortionOptions& options) {
    return bandDistortion(s.pxx, s.f, rbw.value_or(s.rbw), options);
}

}  // namespace quillet
