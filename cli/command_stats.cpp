/*
 * Computes the line statistics of one column and prints them as figures. runStats reads the
 * columns, measures, converts the positions of the extremes to instants where a time base is
 * known, and prints.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/line_columns.h"
#include "cli/output.h"
#include "quillet/measurements.h"

namespace quillet::cli {
namespace {

const char* const footer = R"(
Results, one row each (JSON keys alike): y_max, y_min, x_at_max, x_at_min,
peak_to_peak, mean, median, rms, in the units of the y and x columns (V, s;
the letters x and t where the file gives none). Without an x column, x is
the 0-based sample index, times the sample interval (--dt, --rate, or the
one the file states: Samplerate: 1 MHz); a time column in ms, us, ns or ps
is read in seconds. The text output says the time base it used on stderr
("# time base: ...").

Example: quillet stats clock.csv --x t --y x)";

}  // namespace

Run declareStats(OptionList& options) {
    // The closure keeps the options alive from declaration through parsing to the run.
    auto line = std::make_shared<LineOptions>();
    addLineOptions(options, *line);
    options.footer = footer;
    return [line] { return runStats(*line); };
}

int runStats(const LineOptions& options) {
    const LineColumns line = readLineColumns(options);
    // Without an x column the abscissa is the 0-based sample index, or the
    // instant of that sample: of the sample interval given or stated, or of a
    // capture's time base.
    LineStats s = line.hasX ? statistics(line.y, line.x) : statistics(line.y);
    // At this point the positions must still be sample indices, so instants may be set only when
    // there is no x column. With a start of 0 and a step of 1 ms, index 250 becomes 0.25 s.
    if (line.instants) {
        s.xAtMax = instantAt(*line.instants, static_cast<size_t>(s.xAtMax));
        s.xAtMin = instantAt(*line.instants, static_cast<size_t>(s.xAtMin));
    }
    // The order here is the order of the rows and of the JSON keys.
    const std::vector<std::pair<std::string, double>> figures = {
        {"y_max", s.yMax},   {"y_min", s.yMin},     {"x_at_max", s.xAtMax}, {"x_at_min", s.xAtMin},
        {"peak_to_peak", s.peakToPeak}, {"mean", s.mean}, {"median", s.median}, {"rms", s.rms}};
    setReadoutUnits("statistics", line.units);
    printFigures(std::cout, figures, options.json);
    return 0;
}

}  // namespace quillet::cli
