/*
 * Measures the two-tone intermodulation of a spectrum and reports the figures of the test along
 * with the frequency and power of four components. declareImd fills a shared ImdOptions and
 * returns a Run that calls runImd. The spectrum, its units and rbw come from readDistortionInput,
 * and twoToneFigures does the measuring. One list of named figures and three component vectors
 * then feed the drawing, the JSON and the text tables, so that they show the same values.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/spectrum_plot.h"
#include "quillet/distortion.h"
#include "quillet/two_tone.h"

namespace quillet::cli {
namespace {

const char* const footer = R"(
The two strongest tones besides DC and their third-order products at
2 x lower - upper and 2 x upper - lower. Rows: rbw, toi_upper and toi_lower
(the third-order intercepts, dB), then the figures of a two-tone test (f1 <
f2 the tones): imd2_difference_frequency and imd2_sum_frequency (the
second-order products at f2 - f1 and f1 + f2), imd2_difference_dbc and
imd2_sum_dbc (relative to f1 and to f2), imd3_lower_dbc and imd3_upper_dbc
(2 f1 - f2 relative to f1, 2 f2 - f1 to f2), oip3_upper and oip3_lower (the
intercepts above) and iip3_upper and iip3_lower (oip3 - --gain; nan without
it); then one row per component (lower_tone, upper_tone, lower_product,
upper_product): frequency, power_db (10 log10 of rbw x the peak density) and
display_value; nan where not found. --json writes the rows as keys, then the
arrays powers_db, display_values and frequencies in that component order.
The spectrum: a text table of f and y with --rbw (and --db, --power-spectrum,
--two-sided as y is shown; y finite and at least 0, or with --db below inf,
-inf being a power of 0; f finite), or samples (--samples with --rate, or an
audio file: WAV, FLAC, AIFF) whose density is formed with --window; rbw is
then the window's equivalent noise bandwidth. --plot runs the Python package
(python3 -m quillet, with matplotlib).

Example: quillet imd two_tone.wav --window flattop --gain 20 --plot imd.png)";

}  // namespace

Run declareImd(OptionList& options) {
    auto o = std::make_shared<ImdOptions>();
    addDistortionInputOptions(options, o->input, "the tones, the third-order products and the floor marked");
    options.row(option::gain, o->gain);
    options.footer = footer;
    return [o] { return runImd(*o); };
}

int runImd(const ImdOptions& options) {
    const DistortionInputOptions& o = options.input;
    const DistortionSpectrum d = readDistortionInput(o);
    // Registered before a readout is formatted, since printFigures and addReadoutColumn get names
    // and values but no units.
    setReadoutUnits("imd", d.spectrum.units);
    const InputSpectrum& s = d.spectrum;
    const TwoToneFigures t = measureSpectrum(
        o.input, [&] { return twoToneFigures(s.y, s.f, d.rbw, TwoToneOptions{d.spectrum.form, options.gain}); });
    const Intermodulation& m = t.tones;
    const std::vector<double> powersDb(m.powersDb.begin(), m.powersDb.end());
    const std::vector<double> display(m.displayValues.begin(), m.displayValues.end());
    const std::vector<double> frequencies(m.frequencies.begin(), m.frequencies.end());
    // The order matters beyond the printout: the drawing code below copies the entries from index
    // 5, imd2_difference_dbc, to index 12, iip3_lower, by position. An entry inserted before them
    // shifts that start.
    const std::vector<std::pair<std::string, double>> figures = {
        {"rbw", d.rbw},
        {"toi_upper", m.toiUpper},
        {"toi_lower", m.toiLower},
        {"imd2_difference_frequency", t.imd2Frequencies[0]},
        {"imd2_sum_frequency", t.imd2Frequencies[1]},
        {"imd2_difference_dbc", t.imd2DifferenceDbc},
        {"imd2_sum_dbc", t.imd2SumDbc},
        {"imd3_lower_dbc", t.imd3LowerDbc},
        {"imd3_upper_dbc", t.imd3UpperDbc},
        {"oip3_upper", t.oip3Upper},
        {"oip3_lower", t.oip3Lower},
        {"iip3_upper", t.iip3Upper},
        {"iip3_lower", t.iip3Lower}};
    const nlohmann::ordered_json components{{"powers_db", jsonNumbers(powersDb)},
                                            {"display_values", jsonNumbers(display)},
                                            {"frequencies", jsonNumbers(frequencies)}};
    if (!o.input.plot.empty()) {
        nlohmann::ordered_json drawing = drawingOf(s);
        drawing["rbw"] = jsonNumber(d.rbw);
        drawing["power_spectrum"] = d.spectrum.form.powerSpectrum;
        drawing["db"] = d.spectrum.form.db;
        drawing["intermodulation"] = components;
        // The intercepts go into the drawing's copy, not into components, which is merged into the
        // JSON output later, where figures already supplies them.
        drawing["intermodulation"]["toi_upper"] = jsonNumber(m.toiUpper);
        drawing["intermodulation"]["toi_lower"] = jsonNumber(m.toiLower);
        // Indexing a missing key creates it as null, and the first assignment below makes it an
        // object. ordered_json keeps its members in a vector, so adding another key to drawing
        // while this reference is in use could leave it dangling.
        nlohmann::ordered_json& twoTone = drawing["two_tone"];
        twoTone["tones"] = drawing["intermodulation"];
        twoTone["imd2_frequencies"] = jsonNumbers({t.imd2Frequencies.begin(), t.imd2Frequencies.end()});
        twoTone["imd2_powers_db"] = jsonNumbers({t.imd2PowersDb.begin(), t.imd2PowersDb.end()});
        // The rows from imd2_difference_dbc on are fields of TwoToneFigures.
        for (size_t i = 5; i < figures.size(); ++i) twoTone[figures[i].first] = jsonNumber(figures[i].second);
        drawSpectrum(o.input.plot, drawing);
    }
    if (o.input.json) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const auto& [name, value] : figures) out[name] = jsonNumber(value);
        // Appends the three arrays after the figures; they share no key with them, so nothing is
        // overwritten.
        out.update(components);
        writeJson(std::cout, std::move(out));
        return 0;
    }
    printFigures(std::cout, figures, false);
    // These names label the rows by position and have to follow the order of the component
    // vectors, lower tone first and upper product last.
    const char* const names[] = {"lower_tone", "upper_tone", "lower_product", "upper_product"};
    std::vector<std::string> headings{"component"};
    std::vector<std::vector<std::string>> columns{std::vector<std::string>(std::begin(names), std::end(names))};
    // A call extends headings and columns together, so that the two lists stay aligned with the
    // component names put in first.
    addReadoutColumn(headings, columns, "frequency", frequencies);
    addReadoutColumn(headings, columns, "power_db", powersDb);
    addReadoutColumn(headings, columns, "display_value", display);
    std::cout << "\n";
    printTable(std::cout, headings, columns, 1);
    return 0;
}

}  // namespace quillet::cli
