#include "cli/line_columns.h"

#include "cli/csv_table.h"
#include "cli/time_base.h"

namespace quillet::cli {

LineColumns readLineColumns(const LineOptions& options) {
    ReadFlags read = options.read;
    read.impliedTime = true;
    ColumnsFile file = readInput(options.file, read);
    const bool audio = file.sampleRate > 0;
    const std::optional<size_t> fileX = audio ? std::optional<size_t>(0) : defaultTimeColumn(file);
    const size_t y = !options.y.empty() ? columnOf(file, options.y)
                     : audio            ? channelColumn(file, options.read)
                                        : defaultSampleColumn(file, fileX);
    const std::optional<size_t> x = !options.x.empty() ? columnOf(file, options.x) : fileX;
    LineColumns line{{}, std::move(valuesOf(file, y)), false, {}, {}};
    line.units.values = columnUnit(file, y, "x");
    line.units.abscissa = "";  // the sample index
    std::string timeBase = "none: x is the sample index (--x names a column of instants)";
    if (x && isImpliedTime(file, *x)) {
        timeBase = "x is " + timeColumnText(file, *x);
        line.instants = file.timeBase;
        line.units.abscissa = columnUnit(file, *x, "s");
    } else if (x) {
        timeBase = "x is " + timeColumnText(file, *x);
        line.units.abscissa = columnUnit(file, *x, "t");
        line.x = *x == y ? line.y : std::move(valuesOf(file, *x));
        line.hasX = true;
    } else if (file.timeBase.interval > 0) {
        line.instants = file.timeBase;
        line.units.abscissa = "s";
        timeBase = "x is the sample index times " + perSampleOfFile(file);
    }
    if (!options.json) noteTimeBase(timeBase);
    return line;
}

}  // namespace quillet::cli
