#include <iostream>

#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/spectrum_plot.h"
#include "quillet/distortion.h"

namespace quillet::cli {
namespace {

const char* const footer = R"(
The two strongest tones besides DC and their third-order products at
2 x lower - upper and 2 x upper - lower. Rows: rbw, toi_upper and toi_lower
(the third-order intercepts, dB), then one row per component (lower_tone,
upper_tone, lower_product, upper_product): frequency, power_db (10 log10 of
rbw x the peak density) and display_value; nan where not found. --json
writes rbw, toi_upper, toi_lower and the arrays powers_db, display_values and
frequencies in that component order.
The spectrum: a text table of f and y with --rbw (and --db, --power-spectrum,
--two-sided as y is shown; y finite and at least 0, or with --db below inf,
-inf being a power of 0; f finite), or samples (--samples with --rate, or an
audio file: WAV, FLAC, AIFF) whose density is formed with --window; rbw is
then the window's equivalent noise bandwidth. --plot runs the Python package
(python3 -m quillet, with matplotlib).

Example: quillet imd two_tone.wav --window flattop --plot imd.png)";

}  // namespace

CLI::App* addImdCommand(CLI::App& app, DistortionInputOptions& o) {
    CLI::App* command = app.add_subcommand(
        "imd", "Two-tone intermodulation of a spectrum or recorded samples: tones, products, intercepts");
    addDistortionInputOptions(command, o, "the tones, the third-order products and the floor marked");
    command->footer(footer);
    return command;
}

int runImd(const DistortionInputOptions& o) {
    const DistortionSpectrum d = readDistortionInput(o);
    const InputSpectrum& s = d.spectrum;
    const Intermodulation m = measureSpectrum(o.input, [&] { return imodDistortion(s.f, s.y, d.rbw, o.form); });
    const std::vector<double> powersDb(m.powersDb.begin(), m.powersDb.end());
    const std::vector<double> display(m.displayValues.begin(), m.displayValues.end());
    const std::vector<double> frequencies(m.frequencies.begin(), m.frequencies.end());
    const std::vector<std::pair<std::string, double>> figures = {
        {"rbw", d.rbw}, {"toi_upper", m.toiUpper}, {"toi_lower", m.toiLower}};
    const nlohmann::ordered_json components{{"powers_db", jsonNumbers(powersDb)},
                                            {"display_values", jsonNumbers(display)},
                                            {"frequencies", jsonNumbers(frequencies)}};
    if (!o.input.plot.empty()) {
        nlohmann::ordered_json drawing = drawingOf(s);
        drawing["rbw"] = jsonNumber(d.rbw);
        drawing["power_spectrum"] = o.form.powerSpectrum;
        drawing["db"] = o.form.db;
        drawing["intermodulation"] = components;
        drawing["intermodulation"]["toi_upper"] = jsonNumber(m.toiUpper);
        drawing["intermodulation"]["toi_lower"] = jsonNumber(m.toiLower);
        drawSpectrum(o.input.plot, drawing);
    }
    if (o.input.json) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const auto& [name, value] : figures) out[name] = jsonNumber(value);
        out.update(components);
        writeJson(std::cout, out);
        return 0;
    }
    printFigures(std::cout, figures, false);
    const char* const names[] = {"lower_tone", "upper_tone", "lower_product", "upper_product"};
    std::vector<std::vector<std::string>> columns(4);
    for (size_t i = 0; i < 4; ++i) {
        columns[0].push_back(names[i]);
        columns[1].push_back(formatNumber(frequencies[i]));
        columns[2].push_back(formatNumber(powersDb[i]));
        columns[3].push_back(formatNumber(display[i]));
    }
    std::cout << "\n";
    printTable(std::cout, {"component", "frequency", "power_db", "display_value"}, columns, 1);
    return 0;
}

}  // namespace quillet::cli
