#include <iostream>

#include "cli/commands.h"
#include "cli/line_columns.h"
#include "cli/output.h"
#include "quillet/measurements.h"

namespace quillet::cli {

int runStats(const LineOptions& options) {
    const LineColumns line = readLineColumns(options);
    // Without an x column the abscissa is the 0-based sample index, times
    // the file's sample interval when it states one.
    LineStats s = line.hasX ? statistics(line.y, line.x) : statistics(line.y);
    if (line.sampleInterval > 0) {
        s.xAtMax *= line.sampleInterval;
        s.xAtMin *= line.sampleInterval;
    }
    const std::vector<std::pair<std::string, double>> figures = {
        {"y_max", s.yMax},   {"y_min", s.yMin},     {"x_at_max", s.xAtMax}, {"x_at_min", s.xAtMin},
        {"peak_to_peak", s.peakToPeak}, {"mean", s.mean}, {"median", s.median}, {"rms", s.rms}};
    setReadoutUnits("statistics", line.units);
    printFigures(std::cout, figures, options.json);
    return 0;
}

}  // namespace quillet::cli
