// The spectrum that chanpower, obw, acpr, thd and imd measure: a spectrum
// file (columns f and y), or a recorded signal (--samples, or an audio file)
// whose one-sided power spectral density is formed first. Files are read by
// readInput (cli/csv_table.h).
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cli/csv_table.h"
#include "cli/option_list.h"
#include "cli/usage_error.h"
#include "quillet/distortion.h"
#include "quillet/options.h"
#include "quillet/readout_units.h"
#include "quillet/spectrum.h"

namespace quillet::cli {

struct SpectrumInputOptions {
    std::string file;      // "-": standard input
    std::string f;         // spectrum file: f column (--x), 1-based index or header name (default 1)
    std::string y;         // y column (default 2), or the samples' column (default: the first not of time)
    bool samples = false;  // the file holds samples, not a spectrum (implied by an audio file or a stated rate)
    ReadFlags read;        // --delimiter, --decimal, --skip-rows, --channel; --rate or --dt of samples
    SpectrumOptions spectrum;    // window, beta, detrend, segment length, overlap, average
    std::optional<double> rbw;   // resolution bandwidth: a spectrum file's powers per bin over it are densities
    std::string plot;            // PNG to draw into; empty: none
    bool json = false;
    // The options that only a record of samples or only a spectrum file can
    // take, to refuse them for the other.
    std::vector<const OptionDecl*> samplesOnly;
    std::vector<const OptionDecl*> spectrumFileOnly;
};

// The options above, --json and --digits; `plotWhat` says what --plot marks,
// `window` is the row of the window (the tone measurements' has a flat top).
void addSpectrumInputOptions(OptionList& options, SpectrumInputOptions& input, const std::string& plotWhat,
                             const OptionRow& window = option::window);

struct InputSpectrum {
    std::vector<double> f;
    std::vector<double> y;  // as the file holds it, or the density formed from the samples
    bool fromSamples;
    double noiseBandwidth;  // from samples: the window's equivalent noise bandwidth (Hz); else NaN
    double fullScale = NAN;  // integer codes read at full scale 1 (audio, a raw dump so scaled): 1; else NaN
    // How y is shown: as given (--db, --power-spectrum, --two-sided), and a
    // file's y in dB of a unit (dBm, dBV, dBFS) a power per bin in dB.
    SpectrumForm form;
    // Of the linear density y stands for (mW/Hz for y in dBm), of f, and
    // as the file shows y ("dBm"; "" when y is that density).
    QuantityUnits units{"y", "f", ""};
};

// Throws UsageError for a file fault or an option that does not fit the
// input (a --window without samples, text samples without --rate or --dt).
// `given`: the form the options state. A y in dB of a unit is noted on
// standard error with the text output ("# y in dBm: read as --db
// --power-spectrum").
InputSpectrum readSpectrumInput(const SpectrumInputOptions& options, const SpectrumForm& given = {});

// The spectrum as a one-sided linear density (chanpower, obw, acpr): y in
// dB of a unit made 10^(y/10) / --rbw, which it then needs.
InputSpectrum readDensityInput(const SpectrumInputOptions& options);

// The message of a refused argument of the spectrum or its measurement: the
// values the file gives (samples x, f, pxx, y) named with the file
// ("take1.csv: pxx must ..."), the rate fs as --rate, the other keys as
// options (--f2).
std::string refusalOf(const OptionError& error, const SpectrumInputOptions& options);

// measure(), its refused arguments a UsageError with refusalOf's message.
template <class Measure>
auto measureSpectrum(const SpectrumInputOptions& options, Measure&& measure) -> decltype(measure()) {
    try {
        return measure();
    } catch (const OptionError& error) {
        throw UsageError(refusalOf(error, options));
    }
}

// The band of chanpower and obw: --f1 and --f2.
struct BandOptions {
    std::optional<double> f1, f2;
};
void addBandOptions(OptionList& options, BandOptions& band);
// f1 and f2; the first and last bin frequency where not given (UsageError
// when that leaves f2 not above f1: a spectrum of one bin, or descending).
std::array<double, 2> bandOf(const BandOptions& options, const InputSpectrum& spectrum);

// How thd and imd take the spectrum: y's form and the resolution bandwidth.
struct DistortionInputOptions {
    SpectrumInputOptions input;  // its rbw: a spectrum file needs it; samples: the window's noise bandwidth
    SpectrumForm form;
};
void addDistortionInputOptions(OptionList& options, DistortionInputOptions& input, const std::string& plotWhat);

// The spectrum as it is shown and its rbw. A spectrum formed from samples is
// a linear, one-sided density, so --power-spectrum, --db and --two-sided are
// refused.
struct DistortionSpectrum {
    InputSpectrum spectrum;  // its form: as the options and its unit say y is shown
    double rbw;
};
DistortionSpectrum readDistortionInput(const DistortionInputOptions& options);

}  // namespace quillet::cli
