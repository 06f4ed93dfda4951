// The one-sided power spectral density and power spectrum of a real record:
// a window, an optional removal of each segment's mean, and the average of
// the segments' periodograms (Welch's method; one segment is a periodogram),
// or their median, maximum or minimum bin by bin. The scaling and the median's
// bias correction are those of scipy.signal.periodogram and scipy.signal.welch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quillet/option_table.h"
#include "quillet/samples.h"

namespace quillet {

struct SpectrumOptions {
    // "rectangular", "hann", "flattop", "blackmanharris" or "kaiser", in
    // their periodic forms (the forms of a DFT of the segment length).
    std::string window = std::string(option::window.word);
    // The Kaiser window's shape (0 is rectangular), used only by window
    // "kaiser".
    double beta = option::beta.number;
    // "constant": each segment's mean is removed before the window; "none".
    std::string detrend = std::string(option::detrend.word);
    // Samples per segment, a whole number from 1 to the record's length;
    // none: the whole record, one segment.
    std::optional<double> segmentLength;
    // Samples shared by successive segments, a whole number from 0 to
    // segmentLength - 1; none: segmentLength / 2 rounded down.
    std::optional<double> overlap;
    // How the segments' periodograms are combined, bin by bin: "mean" (Welch's
    // method); "median", divided by the median's bias for chi-squared values of
    // 2 degrees of freedom (as scipy.signal.welch(average="median") divides
    // it), for a noise floor that a few strong segments do not lift; "max"
    // (max-hold) and "min".
    std::string average = std::string(option::average.word);
};

// Every result has one value per frequency bin, 0 .. fs / 2. The units are
// written as SciPy's documentation writes them, V standing for the unit of x.
struct Spectrum {
    static constexpr const char* densityUnits = "V**2/Hz";  // the units of pxx
    static constexpr const char* powerUnits = "V**2";       // the units of power

    std::vector<double> f;      // bin frequencies k * fs / n (Hz), n the segment length
    std::vector<double> pxx;    // power spectral density (V**2/Hz), one-sided
    std::vector<double> power;  // power spectrum (V**2), one-sided
    double enbw;                // equivalent noise bandwidth of the window, in bins: n sum(w^2) / sum(w)^2
    double coherentGain;        // the window's gain for a tone on a bin: sum(w) / n (1 for rectangular)
    double rbw;                 // resolution bandwidth (Hz), enbw * fs / n: power = pxx * rbw
    int segments;               // the number of segments combined
};

// The spectrum of the samples x taken at rate fs (Hz). Segments start every
// segmentLength - overlap samples; samples after the last whole segment are
// unused. Throws OptionError naming the argument for an empty x, a NaN or
// infinite sample, an fs that is not a positive finite number, an unknown
// window, detrend or average, a negative or non-finite beta, or a segment
// length or overlap that is fractional or out of its range (a segment longer
// than x).
Spectrum spectrum(Samples x, double fs, const SpectrumOptions& options = {});

// The window of length n (periodic form); beta is the Kaiser shape.
std::vector<double> spectrumWindow(const std::string& window, int n, double beta);

// The equivalent noise bandwidth (Hz) of `window` over segments of n samples
// at rate fs, as Spectrum::rbw gives it: a bin's power is its density times
// it, so it is the rbw of a spectrum made with that window.
// Throws OptionError for an n that is not a whole number from 1 to 2^31 - 1,
// an fs that is not a positive finite number, and what spectrumWindow refuses.
double noiseBandwidth(const std::string& window, double n, double fs, double beta = option::beta.number);

}  // namespace quillet
