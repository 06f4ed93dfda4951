// Harmonic and intermodulation distortion of a displayed spectrum, and the
// usual figures formed from the measured powers (docs/distortion.md). The
// spectrum is y (one value per bin) and f (bin frequencies, increasing,
// uniformly spaced; any unit), in that order, or a Spectrum in their place
// (its pxx and f), with the resolution bandwidth rbw in the unit of f.
// Options are checked before the call; a refused one throws OptionError
// naming it. A failed call throws Error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "quillet/option_table.h"
#include "quillet/options.h"
#include "quillet/samples.h"
#include "quillet/spectrum.h"

namespace quillet {

// How y is displayed.
struct SpectrumForm {
    bool powerSpectrum = false;  // powers per resolution bandwidth, not densities (power / rbw)
    bool db = false;             // 10 log10 of the linear values
    bool twoSided = false;       // f spans negative and positive frequencies (the negative half is dropped)
};

struct HarmonicOptions {
    SpectrumForm form;
    // Orders measured, the fundamental counting as 1: from 1 to 2147483647.
    std::int64_t nHarmonics = static_cast<std::int64_t>(option::nHarmonics.number);
};

// Powers are linear: rbw x the density of the component's strongest bin.
struct Harmonics {
    std::vector<double> powers;         // [0] fundamental, [h - 1] order h; NaN where not found
    std::vector<double> displayValues;  // powers in y's units (density or power, dB or linear)
    std::vector<double> frequencies;    // frequency of each component's strongest bin (unit of f); NaN where not found
    double totalHarmonicPower;          // sum of the harmonics (orders 2 ...) found; 0 when none was
    double noisePower;                  // the floor with the tones taken out; NaN when over 70 % of the bins were cleared
    double maxSpurPower;                // the largest remaining bin (as a power) or harmonic
};

// The fundamental (strongest component besides DC) and its harmonics. rbw
// must be a positive finite number; y and f must have the same length, at
// least one bin, finite frequencies each above the one before, and values
// that are finite and at least 0, or with form.db numbers below inf (-inf dB
// is a power of 0); the message names the first bin refused ("y[17] (f =
// 1700) is nan"). The forms of a Spectrum measure its densities, with its
// rbw unless another is given.
Harmonics harmonicDistortion(Samples y, Samples f, double rbw, const HarmonicOptions& options = {});
Harmonics harmonicDistortion(const Spectrum& s, std::optional<double> rbw = std::nullopt,
                             const HarmonicOptions& options = {});

// The usual figures from the powers (docs/distortion.md); dB unless noted.
struct DistortionFigures {
    double thd;    // 10 log10(totalHarmonicPower / fundamental) (dBc)
    double snr;    // 10 log10(fundamental / noisePower)
    double sinad;  // 10 log10(fundamental / (noisePower + totalHarmonicPower))
    double sfdr;   // 10 log10(fundamental / maxSpurPower) (dBc)
    double enob;   // (sinad - 1.76) / 6.02 (bits), for a full-scale sine
};
DistortionFigures distortionFigures(const Harmonics& harmonics);

// Components in the order lower tone, upper tone, lower product (at 2 x
// lower - upper), upper product (at 2 x upper - lower); lower and upper by
// frequency.
struct Intermodulation {
    std::array<double, 4> powersDb;       // 10 log10 of each power (rbw x peak density); NaN where not found
    std::array<double, 4> displayValues;  // the linear powers in y's units
    std::array<double, 4> frequencies;    // frequency of each component's strongest bin; NaN where not found
    double toiUpper;                      // (powersDb[0] - powersDb[3]) / 2 + powersDb[1] (dB)
    double toiLower;                      // (powersDb[1] - powersDb[2]) / 2 + powersDb[0] (dB)
};

// The two strongest tones besides DC and their third-order products. rbw,
// f and y as for harmonicDistortion.
Intermodulation imodDistortion(Samples y, Samples f, double rbw, const SpectrumForm& form = {});
Intermodulation imodDistortion(const Spectrum& s, std::optional<double> rbw = std::nullopt,
                               const SpectrumForm& form = {});

}  // namespace quillet
