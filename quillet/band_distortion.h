// The figures of an audio analyser, formed from a one-tone spectrum
// (docs/distortion.md): THD+N and SINAD in a band, optionally A-weighted,
// THD and THD+N as ratios to the fundamental (F) and to the total (R), in dB
// and percent, and levels in dBFS. f is in Hz; y, f, rbw and the form as for
// harmonicDistortion (quillet/distortion.h).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "quillet/distortion.h"
#include "quillet/samples.h"

namespace quillet {

struct BandDistortionOptions {
    HarmonicOptions harmonics;  // the form of y and the orders THD counts
    // The band (Hz) of the residual: lo >= 0, hi > lo (hi may be inf); the
    // part of it inside the spectrum (first bin's lower edge to last bin's
    // upper edge) is measured.
    std::array<double, 2> band = defaultNumbers<2>(option::band);
    // "" (none) or "A": the residual's density weighted per bin by the
    // A-weighting of IEC 61672, 0 dB at 1 kHz.
    std::string weighting;
    // The peak of a full-scale sine in the unit of the samples (1 for audio
    // read from integer-coded files), a positive finite number; none: no
    // dBFS levels (NaN).
    std::optional<double> fullScale;
};

// Powers are linear, in the unit of y times Hz (the density integrated).
struct BandDistortion {
    double bandLow, bandHigh;  // the band measured (Hz); NaN when no part of it lies in the spectrum
    double fundamentalPower;   // the density of the fundamental's bins integrated (not weighted)
    double residualPower;      // in the band, the density of every bin but DC's and the fundamental's, integrated (weighted)
    double thdN;               // THD+N(F): 10 log10(residual / fundamental) (dB)
    double thdNPercent;        // 100 sqrt(residual / fundamental)
    double thdNR;              // THD+N(R): 10 log10(residual / (fundamental + residual)) (dB)
    double thdNRPercent;       // 100 sqrt(residual / (fundamental + residual))
    double bandSinad;          // SINAD in the band: 10 log10(fundamental / residual) (dB)
    double thd;                // THD(F) as distortionFigures forms it (dB)
    double thdPercent;         // 100 sqrt(H / P1), H and P1 harmonicDistortion's
    double thdR;               // THD(R): 10 log10(H / (P1 + H)) (dB)
    double thdRPercent;        // 100 sqrt(H / (P1 + H))
    double fundamentalDbfs;    // 10 log10(fundamental / (fullScale^2 / 2)): a full-scale sine is 0; NaN without fullScale
    double residualDbfs;       // the residual likewise
};

// Refuses what harmonicDistortion refuses, and (OptionError) a band that is
// NaN, below 0 or not increasing, a weighting other than "" and "A", and a
// fullScale that is not a positive finite number.
BandDistortion bandDistortion(Samples y, Samples f, double rbw, const BandDistortionOptions& options = {});
BandDistortion bandDistortion(const Spectrum& s, std::optional<double> rbw = std::nullopt,
                              const BandDistortionOptions& options = {});

// The A-weighting of IEC 61672 at `frequency` (Hz) as a power gain, 1 at
// 1 kHz: (R_A(f) / R_A(1000))^2 with R_A(f) = 12194^2 f^4 / ((f^2 + 20.6^2)
// sqrt((f^2 + 107.7^2)(f^2 + 737.9^2)) (f^2 + 12194^2)).
double aWeighting(double frequency);

}  // namespace quillet
