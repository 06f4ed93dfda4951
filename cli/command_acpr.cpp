/*
 * Measures the power of a main channel and its neighbours in a spectrum and prints the result.
 * `declareAcpr` binds the command's options to an `AcprOptions` and returns the closure that later
 * passes them to `runAcpr`. That function reads the text options, loads the density, measures it,
 * draws it if asked, and ends with either JSON or a table.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/spectrum_plot.h"
#include "cli/usage_error.h"
#include "quillet/spectral.h"

namespace quillet::cli {
namespace {

const char* const footer = R"(
The main channel (centre --center, width --channel-width) and, for each
offset, the channels of width --adjacent-width at center - offset and
center + offset, each weighted by the receive --filter (gaussian,BT: half
power at BT x the channel width from the centre; rrc,ROLLOFF: root raised
cosine, roll-off 0 to 1). Rows: main_power_db (dB of units^2), then one row
per offset: offset, lower_db and upper_db (dB relative to the main channel;
nan for a channel that cannot be measured). --json writes {"main_power_db",
"offsets", "lower_db", "upper_db"}.
The spectrum: a text table of f and the density pxx (units^2/Hz; every value
finite and at least 0, every frequency finite), or samples
(--samples with --rate, or an audio file: WAV, FLAC, AIFF) whose density is
formed with --window.
--plot runs the Python package (python3 -m quillet, with matplotlib).

Example: quillet acpr spectrum.csv --center 0 --channel-width 3.84e6 --adjacent-width 3.84e6 --offsets 5e6,10e6 --filter rrc,0.22)";

// "rrc,0.22" splits at the first comma into the shape "rrc" and the coefficient 0.22. Plain
// "gaussian" has no comma, so no coefficient, and is refused like an unknown shape; there is no
// default coefficient.
AcprFilterOptions filterOf(const std::string& text) {
    if (text.empty() || text == "none") return {};
    const size_t comma = text.find(',');
    const std::string shape = text.substr(0, comma);
    const std::optional<double> coefficient =
        comma == std::string::npos ? std::nullopt : parseNumber(text.substr(comma + 1));
    if ((shape != "gaussian" && shape != "rrc") || !coefficient)
        throw UsageError("--filter " + text + ": none, gaussian,BT or rrc,ROLLOFF is needed");
    return {shape == "gaussian" ? AcprFilter::Gaussian : AcprFilter::RootRaisedCosine, *coefficient};
}

}  // namespace

Run declareAcpr(OptionList& options) {
    // Shared with the returned closure, because the option values must outlive this function and
    // still be there when the command runs.
    auto o = std::make_shared<AcprOptions>();
    addSpectrumInputOptions(options, o->input, "the main and adjacent channels shaded");
    options.row(option::center, o->center);
    options.row(option::channelWidth, o->channelWidth);
    options.row(option::adjacentWidth, o->adjacentWidth);
    options.row(option::offsets, o->offsets);
    options.row(option::filter, o->filter);
    options.footer = footer;
    return [o] { return runAcpr(*o); };
}

int runAcpr(const AcprOptions& o) {
    // The offsets and the filter are parsed before the input is read, so a mistyped option fails
    // without loading a spectrum.
    const std::vector<double> offsets = numbersOf("--offsets", o.offsets);
    const AcprFilterOptions filter = filterOf(o.filter);
    const InputSpectrum s = readDensityInput(o.input);
    setReadoutUnits("acpr", s.units);
    // The adjacent width comes before the channel width here, the reverse of the order in
    // `declareAcpr`; both are doubles, so the compiler would not notice a swap.
    const Acpr a = measureSpectrum(
        o.input, [&] { return acpr(s.y, s.f, o.center, offsets, o.adjacentWidth, o.channelWidth, filter); });
    if (!o.input.plot.empty()) {
        nlohmann::ordered_json drawing = drawingOf(s);
        drawing["acpr"] = {{"center", jsonNumber(o.center)},
                           {"offsets", jsonNumbers(offsets)},
                           {"adjacent_width", jsonNumber(o.adjacentWidth)},
                           {"channel_width", jsonNumber(o.channelWidth)}};
        drawSpectrum(o.input.plot, drawing);
    }
    // Only the printed form depends on this option: a plot has already been drawn by now, in
    // either case.
    if (o.input.json) {
        writeJson(std::cout, {{"main_power_db", jsonNumber(a.mainPowerDb)},
                              {"offsets", jsonNumbers(offsets)},
                              {"lower_db", jsonNumbers(a.lowerDb)},
                              {"upper_db", jsonNumbers(a.upperDb)}});
        return 0;
    }
    printFigures(std::cout, {{"main_power_db", a.mainPowerDb}}, false);
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> columns;
    // Each call adds one heading and its column, so the two lists stay in step; row k of the table
    // is offset k with its lower and upper figures.
    addReadoutColumn(headings, columns, "offset", offsets);
    addReadoutColumn(headings, columns, "lower_db", a.lowerDb);
    addReadoutColumn(headings, columns, "upper_db", a.upperDb);
    std::cout << "\n";
    printTable(std::cout, headings, columns, 0);
    return 0;
}

}  // namespace quillet::cli
