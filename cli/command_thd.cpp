/*
 * Reads one spectrum, measures its harmonic and band distortion, and reports both as text or JSON,
 * with a drawing on request. declareThd binds the command's options to a shared ThdOptions and
 * returns a closure; runThd does the work when that closure is called after the parse. Both
 * measurements get the same spectrum and the same harmonic options, and their results are gathered
 * into ordered lists of names and values. The drawing, the JSON and the text rows are filled from
 * those lists, so a name changed there changes in each output.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/spectrum_plot.h"
#include "cli/usage_error.h"
#include "quillet/band_distortion.h"
#include "quillet/distortion.h"

namespace quillet::cli {
namespace {

const char* const footer = R"(
The fundamental (the strongest component besides DC) and its harmonics,
located at multiples of its centroid frequency; a component's power is rbw x
its peak density. Rows: rbw, total_harmonic_power, noise_power,
max_spur_power, then the figures thd, snr, sinad, sfdr (dB) and enob (bits)
as docs/distortion.md forms them; then the figures of an audio analyser in
--band (Hz, measured within the spectrum), the residual
(every bin but DC's and the fundamental's) A-weighted with --weighting A:
band_low, band_high, fundamental_power, residual_power, thd_n and thd_n_r
(THD+N as a ratio to the fundamental and to the total, dB), thd_n_percent,
thd_n_r_percent, band_sinad (dB), thd_percent, thd_r, thd_r_percent,
fundamental_dbfs and residual_dbfs (for an integer-coded audio file, a
full-scale sine being 0 dBFS; else nan); then one row per order (1 the
fundamental): order, frequency, power and display_value (the power in y's
units); nan where not found. --json writes the same names as keys, the
per-order columns as the arrays powers, display_values and frequencies.
The spectrum: a text table of f and y with --rbw (and --db, --power-spectrum,
--two-sided as y is shown; y finite and at least 0, or with --db below inf,
-inf being a power of 0; f finite), or samples (--samples with --rate, or an
audio file: WAV, FLAC, AIFF) whose density is formed with --window; rbw is
then the window's equivalent noise bandwidth. --plot runs the Python package
(python3 -m quillet, with matplotlib).

Example: quillet thd take1.wav --window kaiser --beta 20 --band 22,22000 --weighting A --plot thd.png)";

// --band LO,HI: two numbers, as its option checked them.
std::array<double, 2> bandOf(const std::string& text) {
    // An empty text is --band not given and takes the library's own default band. Otherwise
    // "22,22000" gives ends 22 and 22000, returned as low and high.
    if (text.empty()) return BandDistortionOptions{}.band;
    const std::vector<double> ends = numbersOf("--band", text);
    return {ends[0], ends[1]};
}

}  // namespace

Run declareThd(OptionList& options) {
    // The options live on the heap because the parse fills them after this function has returned.
    // The closure's copy of the pointer keeps them alive, so the returned Run has to be kept until
    // the parse is done.
    auto o = std::make_shared<ThdOptions>();
    addDistortionInputOptions(options, o->input, "the fundamental, the harmonics and the noise floor marked");
    options.row(option::nHarmonics, o->nHarmonics);
    options.row(option::band, o->band);
    options.row(option::weighting, o->weighting);
    options.footer = footer;
    return [o] { return runThd(*o); };
}

int runThd(const ThdOptions& o) {
    const DistortionSpectrum d = readDistortionInput(o.input);
    setReadoutUnits("thd", d.spectrum.units);
    const InputSpectrum& s = d.spectrum;
    HarmonicOptions options;
    options.form = d.spectrum.form;
    // Without a number of harmonics on the command line, the default that HarmonicOptions was
    // constructed with stays.
    options.nHarmonics = o.nHarmonics.value_or(options.nHarmonics);
    BandDistortionOptions bandOptions;
    // Copied only once form and nHarmonics are set; an earlier copy would let the band figures be
    // measured with other harmonics than the figures of harmonicDistortion.
    bandOptions.harmonics = options;
    bandOptions.band = bandOf(o.band);
    bandOptions.weighting = o.weighting;
    // NaN stands for an input with no known full scale; the default of BandDistortionOptions is
    // then left in place.
    if (!std::isnan(s.fullScale)) bandOptions.fullScale = s.fullScale;
    const Harmonics h = measureSpectrum(o.input.input, [&] { return harmonicDistortion(s.y, s.f, d.rbw, options); });
    const BandDistortion b =
        measureSpectrum(o.input.input, [&] { return bandDistortion(s.y, s.f, d.rbw, bandOptions); });
    const DistortionFigures g = distortionFigures(h);
    // The entry rbw has to stay first, since the drawing skips index 0 of this list.
    const std::vector<std::pair<std::string, double>> powers = {{"rbw", d.rbw},
                                                                 {"total_harmonic_power", h.totalHarmonicPower},
                                                                 {"noise_power", h.noisePower},
                                                                 {"max_spur_power", h.maxSpurPower}};
    const std::vector<std::pair<std::string, double>> figures = {
        {"thd", g.thd},
        {"snr", g.snr},
        {"sinad", g.sinad},
        {"sfdr", g.sfdr},
        {"enob", g.enob}};
    // band_low and band_high first: the drawing takes them as one pair.
    const std::vector<std::pair<std::string, double>> bandFigures = {
        {"band_low", b.bandLow},
        {"band_high", b.bandHigh},
        {"fundamental_power", b.fundamentalPower},
        {"residual_power", b.residualPower},
        {"thd_n", b.thdN},
        {"thd_n_r", b.thdNR},
        {"thd_n_percent", b.thdNPercent},
        {"thd_n_r_percent", b.thdNRPercent},
        {"band_sinad", b.bandSinad},
        {"thd_percent", b.thdPercent},
        {"thd_r", b.thdR},
        {"thd_r_percent", b.thdRPercent},
        {"fundamental_dbfs", b.fundamentalDbfs},
        {"residual_dbfs", b.residualDbfs}};
    // One value per order in each array; the same object goes into the drawing and into the JSON
    // output.
    const nlohmann::ordered_json components{{"powers", jsonNumbers(h.powers)},
                                            {"display_values", jsonNumbers(h.displayValues)},
                                            {"frequencies", jsonNumbers(h.frequencies)}};
    if (!o.input.input.plot.empty()) {
        nlohmann::ordered_json drawing = drawingOf(s);
        drawing["rbw"] = jsonNumber(d.rbw);
        drawing["power_spectrum"] = d.spectrum.form.powerSpectrum;
        drawing["db"] = d.spectrum.form.db;
        drawing["harmonics"] = components;
        // Starts at 1 because rbw already stands at the top level of the drawing; the three other
        // powers join the per-order arrays under "harmonics".
        for (size_t i = 1; i < powers.size(); ++i) drawing["harmonics"][powers[i].first] = jsonNumber(powers[i].second);
        // This reference points into drawing, and an ordered_json keeps its members in a vector,
        // so adding another key to drawing may move them. The key "weighting" is therefore added
        // only after the last use of band.
        nlohmann::ordered_json& band = drawing["band_distortion"];
        band["band"] = jsonNumbers(std::vector<double>{b.bandLow, b.bandHigh});
        band["thd"] = jsonNumber(b.thd);
        // Starts at 2 because band_low and band_high were written above as the pair "band". The
        // ratio thd is set by hand, as bandFigures has no entry for it.
        for (size_t i = 2; i < bandFigures.size(); ++i) band[bandFigures[i].first] = jsonNumber(bandFigures[i].second);
        if (!o.weighting.empty()) drawing["weighting"] = o.weighting;
        drawSpectrum(o.input.input.plot, drawing);
    }
    if (o.input.input.json) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const auto& [name, value] : powers) out[name] = jsonNumber(value);
        for (const auto& [name, value] : figures) out[name] = jsonNumber(value);
        for (const auto& [name, value] : bandFigures) out[name] = jsonNumber(value);
        // Appends the three arrays after the single figures; none of their keys occurs in the
        // lists above, so nothing is overwritten.
        out.update(components);
        writeJson(std::cout, std::move(out));
        return 0;
    }
    // The text rows follow the same order as the JSON keys: powers, figures, then band figures.
    std::vector<std::pair<std::string, double>> rows = powers;
    rows.insert(rows.end(), figures.begin(), figures.end());
    rows.insert(rows.end(), bandFigures.begin(), bandFigures.end());
    printFigures(std::cout, rows, false);
    std::vector<std::string> headings{"order"};
    // Starts with one empty column to match the heading "order". It is filled with the index plus
    // 1, so the fundamental at index 0 is shown as order 1.
    std::vector<std::vector<std::string>> columns(1);
    for (size_t i = 0; i < h.powers.size(); ++i) columns[0].push_back(std::to_string(i + 1));
    addReadoutColumn(headings, columns, "frequency", h.frequencies);
    addReadoutColumn(headings, columns, "power", h.powers);
    addReadoutColumn(headings, columns, "display_value", h.displayValues);
    std::cout << "\n";
    printTable(std::cout, headings, columns, 0);
    return 0;
}

}  // namespace quillet::cli
