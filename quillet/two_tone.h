// The figures of a two-tone test (docs/distortion.md): the second- and
// third-order intermodulation products relative to the tones (dBc), and the
// third-order intercepts referred to the output and, for a given gain, to
// the input. y, f, rbw and the form as for imodDistortion
// (quillet/distortion.h).
#pragma once

#include <array>
#include <optional>

#include "quillet/distortion.h"
#include "quillet/samples.h"

namespace quillet {

struct TwoToneOptions {
    SpectrumForm form;
    // The gain (dB) from the input to this spectrum, a finite number; none:
    // no input-referred intercepts (NaN).
    std::optional<double> gain;
};

// f1 < f2 the tones' peak-bin frequencies, P1, P2 their powers (dB), as
// imodDistortion gives them. Products that are not found are NaN.
struct TwoToneFigures {
    Intermodulation tones;                   // imodDistortion's results
    std::array<double, 2> imd2Frequencies;   // the products at f2 - f1 and f1 + f2: their strongest bins' frequencies
    std::array<double, 2> imd2PowersDb;      // 10 log10 of their powers (rbw x peak density)
    double imd2DifferenceDbc;                // product at f2 - f1, dB relative to P1
    double imd2SumDbc;                       // product at f1 + f2, dB relative to P2
    double imd3LowerDbc;                     // product at 2 f1 - f2, dB relative to P1
    double imd3UpperDbc;                     // product at 2 f2 - f1, dB relative to P2
    double oip3Upper, oip3Lower;             // the output-referred intercepts: toiUpper, toiLower (dB)
    double iip3Upper, iip3Lower;             // the input-referred ones, oip3 - gain (dB); NaN without gain
};

// Refuses what imodDistortion refuses, and (OptionError) a gain that is NaN
// or infinite.
TwoToneFigures twoToneFigures(Samples y, Samples f, double rbw, const TwoToneOptions& options = {});
TwoToneFigures twoToneFigures(const Spectrum& s, std::optional<double> rbw = std::nullopt,
                              const TwoToneOptions& options = {});

}  // namespace quillet
