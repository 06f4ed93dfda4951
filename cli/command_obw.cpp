/*
 * Finds the occupied bandwidth of a band of a spectrum and prints it as four figures. runObw reads
 * the density, settles the band's limits, measures, draws if asked to, and prints last. The units
 * are set right after reading because the printing relies on them without being passed them.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/spectrum_plot.h"
#include "quillet/spectral.h"

namespace quillet::cli {
namespace {

const char* const footer = R"(
The occupied bandwidth of [f1, f2]: the frequencies below which (100 - pct)/2
and (100 + pct)/2 percent of the band's power lie, by linear interpolation of
the cumulative power between bin edges. Rows (JSON keys alike): power
(units^2, the band's power), f_lower, f_upper and bandwidth (unit of f; nan
when an edge cannot be placed, for example in an all-zero band); --f2 must
be greater than --f1.
The spectrum: a text table of f and the density pxx (units^2/Hz; every value
finite and at least 0, every frequency finite), or samples
(--samples with --rate, or an audio file: WAV, FLAC, AIFF) whose density is
formed with --window.
--plot runs the Python package (python3 -m quillet, with matplotlib).

Example: quillet obw take1.wav --pct 99 --window flattop --plot obw.png)";

}  // namespace

Run declareObw(OptionList& options) {
    // The closure shares ownership, so the options registered below still have a live target when
    // they are parsed.
    auto o = std::make_shared<ObwOptions>();
    addSpectrumInputOptions(options, o->input, "the band and the occupied bandwidth's edges shaded");
    addBandOptions(options, o->band);
    options.row(option::pct, o->pct);
    options.footer = footer;
    return [o] { return runObw(*o); };
}

int runObw(const ObwOptions& o) {
    const InputSpectrum s = readDensityInput(o.input);
    setReadoutUnits("obw", s.units);
    // The limits come from the options and the spectrum together, so this has to follow the
    // reading.
    const auto [f1, f2] = bandOf(o.band, s);
    const OccupiedBandwidth b = measureSpectrum(o.input, [&] { return obw(s.y, s.f, f1, f2, o.pct); });
    // Drawing comes before printing: if it throws, no figures have reached stdout.
    if (!o.input.plot.empty()) {
        nlohmann::ordered_json drawing = drawingOf(s);
        // The band's limits and the measured edges go into the drawing separately, the former
        // under "channel" and the latter under "obw".
        drawing["channel"] = {jsonNumber(f1), jsonNumber(f2)};
        drawing["obw"] = {{"f_lower", jsonNumber(b.fLower)}, {"f_upper", jsonNumber(b.fUpper)}};
        drawSpectrum(o.input.plot, drawing);
    }
    printFigures(std::cout,
                 {{"power", b.power}, {"f_lower", b.fLower}, {"f_upper", b.fUpper}, {"bandwidth", b.bandwidth}},
                 o.input.json);
    return 0;
}

}  // namespace quillet::cli
