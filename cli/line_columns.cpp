/*
 * Declares the options that pick one curve out of a file, and turns those choices into a y array
 * with its abscissa. The input is read first, then the columns are settled from --x, --y and the
 * interval options, and contradictory choices are refused before values are moved out of the file.
 * The abscissa ends as an array (hasX), as a time base (instants), or as the bare sample index
 * when neither is set.
 */
#include "cli/line_columns.h"

#include "cli/csv_table.h"
#include "cli/time_base.h"
#include "cli/usage_error.h"

namespace quillet::cli {

// The options declared here keep references to the fields of line and write to them during the
// parse, so line must outlive the list.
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
    ReadFlags read = options.read;
    read.impliedTime = true;
    ColumnsFile file = readInput(options.file, read);
    const std::optional<double> given = givenInterval(options.read, file);
    const bool audio = file.sampleRate > 0;
    const std::optional<size_t> fileTime = audio ? std::optional<size_t>(0) : defaultTimeColumn(file);
    // The interval given wins over the one the file states, not over the instants it writes.
    if (given && fileTime && !audio && !file.timeBase.fromSequence)
        throw UsageError(intervalOption(options.read) + ": the file has a time column already");
    // An interval given sets aside the time column found by default; fileTime still holds it, so
    // that the choice of a default y knows of that column.
    const std::optional<size_t> fileX = given ? std::nullopt : fileTime;
    const std::optional<size_t> x = !options.x.empty() ? columnOf(file, options.x) : fileX;
    const size_t y = !options.y.empty() ? columnOf(file, options.y)
                     : audio            ? channelColumn(file, options.read)
                                        : defaultSampleColumn(file, x ? x : fileTime);
    if (x && given) throw UsageError(intervalOption(options.read) + ": --x names the column of instants already");
    // The abscissa found by itself may be the column --y names: its values over themselves.
    if (x && !options.x.empty()) refuseSameColumn(file, *x, y);
    LineColumns line{{}, std::move(valuesOf(file, y)), false, {}, {}};
    line.units.values = columnUnit(file, y, "x");
    line.units.abscissa = "";  // the sample index
    std::string timeBase = "none: x is the sample index (--x names a column of instants)";
    // Here hasX stays false and x stays empty: the instants come from the file's time base, not
    // from stored values.
    if (x && isImpliedTime(file, *x)) {
        timeBase = "x is " + timeColumnText(file, *x);
        line.instants = file.timeBase;
        line.units.abscissa = columnUnit(file, *x, "s");
    } else if (x) {
        timeBase = "x is " + timeColumnText(file, *x);
        line.units.abscissa = columnUnit(file, *x, "t");
        // The values of y have already been moved out of file, so an abscissa on the same column
        // has to be taken from line.y.
        line.x = *x == y ? line.y : std::move(valuesOf(file, *x));
        line.hasX = true;
    } else if (given) {
        // Starts from a blank time base, so that nothing the file states is mixed with the
        // interval given.
        line.instants = TimeBase{};
        line.instants->interval = *given;
        line.units.abscissa = "s";
        timeBase = "x is the sample index times " + perSample(*given, intervalOption(options.read));
    } else if (file.timeBase.interval > 0) {
        line.instants = file.timeBase;
        line.units.abscissa = "s";
        timeBase = "x is the sample index times " + perSampleOfFile(file);
    }
    if (!options.json) noteTimeBase(timeBase);
    return line;
}

}  // namespace quillet::cli
