/*
 * Reads a spectrum from columns f and y, or measures one from samples, for the spectral commands.
 * The functions that add options also record which of them suit only one kind of input, so they
 * must run before the readers, which refuse misplaced options through those lists.
 * readSpectrumInput chooses between the two kinds; readDensityInput builds on it and turns dB
 * levels into a linear density, while readDistortionInput keeps y as shown and pairs it with a
 * bandwidth. bandOf fills in missing band edges from the bins read.
 */
#include "cli/spectrum_input.h"

#include <cmath>

#include "cli/command_table.h"
#include "cli/csv_table.h"
#include "cli/numbers.h"
#include "cli/time_base.h"
#include "cli/usage_error.h"
#include "quillet/options.h"

namespace quillet::cli {
namespace {

// Stops at the first option of the list that was typed, so the message names one option even when
// several do not fit.
void refuseGiven(const std::vector<const OptionDecl*>& options, const std::string& reason) {
    for (const OptionDecl* option : options)
        if (!option->given.empty()) throw UsageError(option->name() + ": " + reason);
}

// The samples: the --y column, else an audio file's channel (--channel), or
// the first column that is not the file's time column. Their rate: --rate
// (or 1 / --dt), else the file's (an audio file's, or one a file states).
InputSpectrum spectrumOfSamples(const SpectrumInputOptions& o, const ColumnsFile& file) {
    const bool audio = file.sampleRate > 0;
    // A typed --y wins even for an audio file; the channel and the first column not of time are
    // only fallbacks.
    const size_t column = !o.y.empty() ? columnOf(file, o.y)
                          : audio      ? channelColumn(file, o.read)
                                       : defaultSampleColumn(file, defaultTimeColumn(file));
    const std::optional<double> given = givenInterval(o.read, file);
    // Two rates for one record would leave open which holds, so an audio file accepts neither
    // --rate nor --dt. A text file or capture that states an interval may still be overruled by
    // them.
    if (audio && given) throw UsageError(intervalOption(o.read) + ": an audio file gives its own rate");
    const bool stated = file.timeBase.interval > 0;
    if (!audio && !given && !stated)
        throw UsageError(o.file + ": samples need --rate (samples per second; the file states none) or --dt");
    // --rate is used as typed and not as 1 / (1 / rate), which could differ in the last bit.
    // Neither division meets a missing interval: the check above has already thrown in that case.
    const double rate = audio   ? file.sampleRate
                        : given ? (o.read.rate ? *o.read.rate : 1.0 / *given)
                                : 1.0 / file.timeBase.interval;
    if (!o.json) noteTimeBase(given ? perSample(*given, intervalOption(o.read)) : perSampleOfFile(file));
    try {
        Spectrum s = spectrum(file.columns[column], rate, o.spectrum);
        const std::string x = columnUnit(file, column, "x");
        // The density is linear and one-sided, hence the empty form, and its unit is that of x
        // squared per Hz: samples in V give V squared per Hz. Samples stored as integers
        // (sampleBits above 0) have a full scale of 1; for others it stays NaN, meaning unknown.
        return InputSpectrum{std::move(s.f), std::move(s.pxx), true, s.rbw, file.sampleBits > 0 ? 1.0 : NAN, {},
                             QuantityUnits{unitProduct(unitProduct(x, x, 1), "Hz", -1), "Hz", ""}};
    } catch (const OptionError& error) {
        // The library names its arguments by key; the user has to read the file or the option
        // instead.
        throw UsageError(refusalOf(error, o));
    }
}

}  // namespace

// Keys of data point at the file, since no option holds their values. fs is mapped to --rate by
// hand before the remaining keys go to commandLineOptionOf.
std::string refusalOf(const OptionError& error, const SpectrumInputOptions& o) {
    const std::string& key = error.key();
    if (key == "x" || key == "f" || key == "pxx" || key == "y") return o.file + ": " + error.messageFor(key);
    return error.messageFor(key == "fs" ? "--rate" : commandLineOptionOf(key));
}

// Binds the options to the fields of `o` and stores pointers to their declarations in it, so `o`
// and the option list must both outlive parsing and reading. --y and --rbw are in neither list:
// both kinds of input have a y column, and the readers judge --rbw themselves.
void addSpectrumInputOptions(OptionList& options, SpectrumInputOptions& o, const std::string& plotWhat,
                             const OptionRow& window) {
    options.positional("file", o.file,
                       "Text table of a spectrum (columns f and y), of samples with --samples, an audio file "
                       "(WAV, FLAC, AIFF: samples), a binary capture (samples when it states its rate; a spectrum or, "
                       "with --samples, samples otherwise), or - for standard input");
    o.spectrumFileOnly.push_back(
        &options.text("--x,--f", o.f, "Frequency column f: number (from 1) or name (default 1)", "COLUMN").reading());
    options
        .text("--y", o.y,
              "Column of the values y of a spectrum (default 2), or of the samples (default: the first that is not "
              "the file's time column: 1, or 2 with 2+ columns)",
              "COLUMN")
        .reading();
    options.flag("--samples", o.samples,
                 "The text file holds samples; their spectrum is measured (implied when the file states its sample "
                 "rate or interval)")
        .reading();
    addReadOptions(options, o.read);
    SpectrumOptions& s = o.spectrum;
    // --rate and --dt are looked up, not declared, so addReadOptions has to come first. The
    // assignment replaces the whole list, whereas spectrumFileOnly is appended to and may grow
    // later (addDistortionInputOptions).
    o.samplesOnly = {
        options.find("--rate"),
        options.find("--dt"),
        &options.row(window, s.window),
        &options.row(option::beta, s.beta),
        &options.row(option::detrend, s.detrend),
        &options.row(option::segmentLength, s.segmentLength),
        &options.row(option::overlap, s.overlap),
        &options.row(option::average, s.average),
    };
    options.number("--rbw", o.rbw,
                   "Resolution bandwidth, in the unit of f: a spectrum file's powers per bin over it are its "
                   "densities (needed for thd and imd of a spectrum file, and for y in dB of a unit: dBm, dBV; "
                   "samples: the window's equivalent noise bandwidth)");
    options.text("--plot", o.plot, "Draw the density in dB with " + plotWhat + " into a PNG file", "FILE.png")
        .output();
    addOutputOptions(options, o.json);
}

InputSpectrum readSpectrumInput(const SpectrumInputOptions& o, const SpectrumForm& given) {
    const ColumnsFile file = readInput(o.file, o.read);
    // Any one of these makes the input a record of samples: an audio rate, --samples, or an
    // interval the file states. A text table with a stated interval is therefore measured even
    // without --samples.
    if (file.sampleRate > 0 || o.samples || file.timeBase.interval > 0) {
        refuseGiven(o.spectrumFileOnly, "only for a spectrum file, not for samples");
        return spectrumOfSamples(o, file);
    }
    refuseGiven(o.samplesOnly, "only for samples (--samples or an audio file)");
    // A default is needed for at least one of the two columns, and it exists only in a file of two
    // or more. With both named, columnOf resolves them and this check does not apply.
    if ((o.f.empty() || o.y.empty()) && file.columns.size() < 2)
        throw UsageError(o.file + ": a spectrum needs two columns, f and y");
    // Indices count from 0 here, so 0 and 1 are the columns 1 and 2 of the help text. A --y that
    // names the first column without --x makes both 0, the case refuseSameColumn is there for.
    const size_t f = o.f.empty() ? 0 : columnOf(file, o.f);
    const size_t y = o.y.empty() ? 1 : columnOf(file, o.y);
    refuseSameColumn(file, f, y);
    InputSpectrum s{{file.columns[f].begin(), file.columns[f].end()},
                    {file.columns[y].begin(), file.columns[y].end()},
                    false,
                    NAN,
                    NAN,
                    given,
                    QuantityUnits{columnUnit(file, y, "y"), columnUnit(file, f, "f"), ""}};
    // A level in dB of a unit is what an analyser shows: a power per bin.
    QuantityUnits& units = s.units;
    // The unit alone decides: both flags are set whatever `given` says, and the note tells the
    // user so.
    if (isDecibelLevel(units.values)) {
        s.form.db = s.form.powerSpectrum = true;
        if (!o.json) noteReading("y in " + units.values + ": read as --db --power-spectrum");
    }
    // y stands for a linear density: y in dBm for mW, a power per bin for a
    // power over f.
    units.shown = units.values;
    // `shown` is copied before these two steps overwrite `values`, and their order matters: dBm
    // becomes mW first, then mW per Hz when f is in Hz.
    if (s.form.db) units.values = linearUnitOf(units.values);
    if (s.form.powerSpectrum) units.values = unitProduct(units.values, units.abscissa, -1);
    return s;
}

InputSpectrum readDensityInput(const SpectrumInputOptions& o) {
    InputSpectrum s = readSpectrumInput(o);
    // No form is passed to readSpectrumInput, so db is set here only by a file's dB unit. Samples
    // and linear files leave by this branch unchanged, and --rbw has nothing to divide for them.
    if (!s.form.db) {
        if (o.rbw) throw UsageError("--rbw: only for a spectrum file whose y is in dB of a unit (dBm, dBV)");
        return s;
    }
    if (!o.rbw)
        throw UsageError(o.file + ": y in " + s.units.shown + " is a power per bin; --rbw is needed to make it a density");
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!(*o.rbw > 0) || !std::isfinite(*o.rbw))
        throw UsageError("--rbw must be finite and greater than 0, not " + numberText(*o.rbw));
    // A level of -30 dBm with --rbw 10 becomes 10^-3 / 10 = 10^-4 mW per Hz.
    for (double& y : s.y) y = std::pow(10.0, y / 10) / *o.rbw;
    // y is now the density that units.values already names. Clearing the form and `shown` keeps
    // later steps from treating it as dB again or labelling it dBm.
    s.form = {};
    s.units.shown.clear();
    return s;
}

void addBandOptions(OptionList& options, BandOptions& o) {
    // A band of the whole spectrum when not given (bandOf).
    options.row(option::f1, o.f1).required = false;
    options.row(option::f2, o.f2).required = false;
}

// Needs a spectrum of at least one bin, as the defaults are its first and last frequency. With
// bins from 0 to 1000, --f1 2000 alone gives 2000 to 1000 and is refused with the last bin named;
// --f1 and --f2 typed together pass through unchecked.
std::array<double, 2> bandOf(const BandOptions& o, const InputSpectrum& s) {
    const double f1 = o.f1 ? *o.f1 : s.f.front();
    // NaN ends are passed on, because "not greater" would also be true for them and the message
    // would mislead.
    const double f2 = o.f2 ? *o.f2 : s.f.back();
    // A band that is no band for want of a default end is told by the
    // default; a given band is checked by the measurement.
    if (!(f2 > f1) && !std::isnan(f1) && !std::isnan(f2)) {
        if (!o.f1 && !o.f2)
            throw UsageError("--f1 and --f2 are needed: the first and the last bin (" + numberText(f1) + " and " +
                             numberText(f2) + ") make no band");
        if (!o.f1)
            throw UsageError("--f2 must be greater than the first bin (" + numberText(f1) + "), f1's default, not " +
                             numberText(f2));
        if (!o.f2)
            throw UsageError("--f1 must be less than the last bin (" + numberText(f2) + "), f2's default, not " +
                             numberText(f1));
    }
    return {f1, f2};
}

// The three form options join the list that addSpectrumInputOptions began, which is how
// readSpectrumInput comes to refuse them for samples.
void addDistortionInputOptions(OptionList& options, DistortionInputOptions& o, const std::string& plotWhat) {
    addSpectrumInputOptions(options, o.input, plotWhat, option::toneWindow);
    std::vector<const OptionDecl*>& fileOnly = o.input.spectrumFileOnly;
    fileOnly.push_back(&options.row(option::powerSpectrum, o.form.powerSpectrum));
    fileOnly.push_back(&options.row(option::db, o.form.db));
    fileOnly.push_back(&options.row(option::twoSided, o.form.twoSided));
}

DistortionSpectrum readDistortionInput(const DistortionInputOptions& o) {
    InputSpectrum s = readSpectrumInput(o.input, o.form);
    const std::optional<double>& rbw = o.input.rbw;
    // A spectrum file's noiseBandwidth is NaN, so without --rbw there would be no usable
    // bandwidth. For samples a typed --rbw takes precedence over the window's.
    if (!s.fromSamples && !rbw) throw UsageError(o.input.file + ": a spectrum file needs --rbw");
    const double bandwidth = rbw ? *rbw : s.noiseBandwidth;
    return DistortionSpectrum{std::move(s), bandwidth};
}

}  // namespace quillet::cli
