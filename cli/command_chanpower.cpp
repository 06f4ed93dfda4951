/*
 * Measures the power of a spectrum between two frequencies and reports it with the bins that hold
 * the band's ends. declareChanpower collects the options into a shared ChanpowerOptions that the
 * returned Run passes to runChanpower. That reads or forms the density, resolves the band against
 * it, measures, draws if asked, and then writes either JSON or a table.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/spectrum_plot.h"
#include "quillet/spectral.h"

namespace quillet::cli {
namespace {

const char* const footer = R"(
The power between f1 and f2 of a one-sided power spectral density: the
rectangle rule over the bins from the one holding f1 to the one holding f2,
less the parts of those two bins outside [f1, f2]. Rows (JSON keys alike):
power (units^2), lower_index and upper_index (0-based bins holding f1 and f2;
none, JSON null, when the band cannot be measured), low_excess and
high_excess (units^2). A band that cannot be measured (partly outside the
spectrum) gives power nan; --f2 must be greater than --f1.
The spectrum: a text table of f and the density pxx (units^2/Hz; the band's
values finite and at least 0, every frequency finite), or samples
(--samples with --rate, or an audio file: WAV, FLAC, AIFF) whose density is
formed with --window.
--plot runs the Python package (python3 -m quillet, with matplotlib).

Example: quillet chanpower take1.wav --f1 900 --f2 1100 --plot band.png)";

// The index is optional because 0 is a valid bin: an absent one becomes JSON null and not 0.
nlohmann::ordered_json indexJson(const std::optional<std::int64_t>& index) {
    return index ? nlohmann::ordered_json(*index) : nlohmann::ordered_json();
}

std::string indexText(const std::optional<std::int64_t>& index) { return index ? std::to_string(*index) : "none"; }

}  // namespace

Run declareChanpower(OptionList& options) {
    auto o = std::make_shared<ChanpowerOptions>();
    addSpectrumInputOptions(options, o->input, "the band shaded");
    addBandOptions(options, o->band);
    options.footer = footer;
    return [o] { return runChanpower(*o); };
}

int runChanpower(const ChanpowerOptions& o) {
    const InputSpectrum s = readDensityInput(o.input);
    // readoutText below gets just a name and a value, so the units have to be registered before it
    // is called.
    setReadoutUnits("chanpower", s.units);
    const auto [f1, f2] = bandOf(o.band, s);
    const ChannelPower c = measureSpectrum(o.input, [&] { return channelPower(s.y, s.f, f1, f2); });
    // Drawing comes before the output, so if it throws, no readouts have been written yet.
    if (!o.input.plot.empty()) {
        nlohmann::ordered_json drawing = drawingOf(s);
        drawing["channel"] = {jsonNumber(f1), jsonNumber(f2)};
        drawSpectrum(o.input.plot, drawing);
    }
    if (o.input.json) {
        writeJson(std::cout, {{"power", jsonNumber(c.power)},
                              {"lower_index", indexJson(c.lowerIndex)},
                              {"upper_index", indexJson(c.upperIndex)},
                              {"low_excess", jsonNumber(c.lowExcess)},
                              {"high_excess", jsonNumber(c.highExcess)}});
        return 0;
    }
    // The table is given column by column: the first inner list holds the names, the second their
    // values in the same order.
    printTable(std::cout, {"", ""},
               {{"power", "lower_index", "upper_index", "low_excess", "high_excess"},
                {readoutText("power", c.power), indexText(c.lowerIndex), indexText(c.upperIndex),
                 readoutText("low_excess", c.lowExcess), readoutText("high_excess", c.highExcess)}},
               1);
    return 0;
}

}  // namespace quillet::cli
