#include "cli/line_columns.h"

#include "cli/csv_table.h"
#include "cli/time_base.h"
#include "cli/usage_error.h"

namespace quillet::cli {

void addLineOptions(OptionList& options, LineOptions& line) {
    options.positional("file", line.file,
                       "Text table (CSV, an instrument's export), audio file or binary capture; - for standard input");
    options.text("--x,--t", line.x,
                 "Abscissa column (time or frequency): number (from 1) or name (default: the first of 2+ columns of "
                 "samples)",
                 "COLUMN")
        .reading();
    options.text("--y", line.y, "Column of the values: number (from 1) or name (default: the second, or the only one)",
                 "COLUMN")
        .reading();
    addReadOptions(options, line.read);
    addOutputOptions(options, line.json);
}

LineColumns readLineColumns(const LineOptions& options) {
    ColumnsFile file = readInput(options.file, options.read);
    const std::optional<double> given = givenInterval(options.read, file);
    const bool audio = file.sampleRate > 0;
    const std::optional<size_t> fileTime = audio ? std::optional<size_t>(0) : defaultTimeColumn(file);
    // The interval given wins over the one the file states, not over the instants it writes.
    if (given && fileTime && !audio && !file.timeBase.fromSequence)
        throw UsageError(intervalOption(options.read) + ": the file has a time column already");
    const std::optional<size_t> fileX = given ? std::nullopt : fileTime;
    const std::optional<size_t> x = !options.x.empty() ? columnOf(file, options.x) : fileX;
    const size_t y = !options.y.empty() ? columnOf(file, options.y)
                     : audio            ? channelColumn(file, options.read)
                                        : defaultSampleColumn(file, x ? x : fileTime);
    if (x && given) throw UsageError(intervalOption(options.read) + ": --x names the column of instants already");
    if (x) refuseSameColumn(file, *x, y);
    LineColumns line{{}, std::move(file.columns[y]), false};
    std::string timeBase = "none: x is the sample index (--x names a column of instants)";
    if (x) {
        timeBase = "x is " + timeColumnText(file, *x);
        line.x = std::move(file.columns[*x]);
        line.hasX = true;
    } else if (given) {
        line.sampleInterval = *given;
        timeBase = "x is the sample index times " + perSample(*given, intervalOption(options.read));
    } else if (file.timeBase.interval > 0) {
        line.sampleInterval = file.timeBase.interval;
        timeBase = "x is the sample index times " + perSampleOfFile(file);
    }
    if (!options.json) noteTimeBase(timeBase);
    return line;
}

}  // namespace quillet::cli
