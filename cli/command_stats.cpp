#include <iostream>

#include "cli/commands.h"
#include "cli/line_columns.h"
#include "cli/output.h"
#include "quillet/measurements.h"

namespace quillet::cli {

int runStats(const LineOptions& options) {
    const LineColumns line = readLineColumns(options);
    // Without an x column the abscissa is the 0-based sample index, or the
    // instant of that sample when the file states a time base.
    LineStats s = line.hasX ? statistics(line.y, line.x) : statistics(line.y);
    if (line.instants) {
        s.xAtMax = instantAt(*line.instants, static_cast<size_t>(s.xAtMax));
        s.xAtMin = instantAt(*line.instants, static_cast<size_t>(s.xAtMin));
    }
    const std::vector<std::pair<std::string, double>> figures = {
        {"y_max", s.yMax},   {"y_min", s.yMin},     {"x_at_max", s.xAtMax}, {"x_at_min", s.xAtMin},
        {"peak_to_peak", s.peakToPeak}, {"mean", s.mean}, {"median", s.median}, {"rms", s.rms}};
    setReadoutUnits("statistics", line.units);
    printFigures(std::cout, figures, options.json);
    return 0;
}

}  // namespace quillet::cli
