// quillet: the command-line tool. Lists the entry points, calls any of them
// with inputs from the command line and CSV files, and measures line
// statistics and peaks of a CSV column.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/commands.h"
#include "cli/usage_error.h"
#include "quillet/call.h"

namespace {

const char* const conventions = R"(
Inputs of `quillet call` (after the entry-point name):
  3.5  -1e-3  nan  inf  -inf   a 1x1 double
  true  false                  a 1x1 logical
  [1,2,3]                      a 1x3 double row
  [1;2;3]                      a 3x1 double column ([a,b;c,d] is a 2x2 matrix)
  []                           an empty 0x1 column
  @FILE  @FILE:K  @FILE:NAME   a column of a CSV file: K counts from 1, NAME is
                               a header name; @FILE alone for a one-column file;
                               @- (@-:K) reads standard input
  s:TEXT                       the text TEXT as a 1xK char row, exactly as written
  any other word               the word itself as a 1xK char row
  Example: quillet call Statistics @clock.csv:t @clock.csv:x

CSV files: comma-separated numbers, one row per line; the first line may be a
header of column names (a line without any number). Blank lines are skipped,
cells may be padded with blanks or wrapped in double quotes, NaN/Inf/-Inf are
numbers. A missing file, an empty file, a non-numeric or empty cell or a row of
the wrong length is refused with the file and line. FILE - is standard input.

Output: results as readable text, or with --json as JSON. JSON has no NaN or
infinity, so they are written as the strings "NaN", "Infinity" and
"-Infinity"; every finite double is written with the fewest digits that read
back to the same bits. A result of `call --json` is {"class", "size", "data"}
(column-major) for double and logical arrays, {"class", "size", "text"} for
char, and {"class", "size", "fields", "elements"} for records.

Exit status: 0 success, 1 measurement error (identifier and message on
stderr), 2 usage error (bad option, argument or input file).)";

}  // namespace

int main(int argc, char** argv) {
    using namespace quillet::cli;
    CLI::App app{"quillet: measurements of oscilloscope and spectrum display lines.", "quillet"};
    app.footer(conventions);
    app.require_subcommand(1);

    bool listJson = false;
    CLI::App* list = app.add_subcommand("list", "List the entry points with their input and result counts");
    list->add_flag("--json", listJson, "Write JSON");

    CallOptions callOptions;
    CLI::App* callCommand = app.add_subcommand("call", "Call an entry point: quillet call NAME [INPUTS...] (inputs: see below)");
    callCommand->add_option("name", callOptions.name, "Entry-point name, e.g. Statistics")->required();
    // The inputs are taken as written: unmatched words are the inputs, in
    // order, so that [1;2], -inf or a word that names a command stay inputs.
    callCommand->allow_extras();
    callCommand->add_option("--nargout", callOptions.nargout, "Number of results (default: all)");
    callCommand->add_flag("--json", callOptions.json, "Write JSON");

    LineOptions statsOptions;
    CLI::App* stats = app.add_subcommand("stats", "Line statistics of a CSV column");
    stats->add_option("file", statsOptions.file, "CSV file, - for standard input")->required();
    stats->add_option("--x", statsOptions.x, "x column (index or name; default 1 when there are 2+ columns, "
                                            "else the sample positions 1..N)");
    stats->add_option("--y", statsOptions.y, "y column (index or name; default 2, or 1 for a one-column file)");
    stats->add_flag("--json", statsOptions.json, "Write JSON");

    PeaksOptions peaksOptions;
    CLI::App* peaks = app.add_subcommand("peaks", "Peaks of a CSV column, with 1-based locations");
    peaks->add_option("file", peaksOptions.line.file, "CSV file, - for standard input")->required();
    peaks->add_option("--x", peaksOptions.line.x, "x column shown beside each peak (default 1 with 2+ columns)");
    peaks->add_option("--y", peaksOptions.line.y, "signal column (default 2, or 1 for a one-column file)");
    peaks->add_option("--min-height", peaksOptions.minHeight, "A peak must be strictly higher (default -inf)");
    peaks->add_option("--threshold", peaksOptions.threshold, "Least rise over both neighbours (default 0)");
    peaks->add_option("--min-distance", peaksOptions.minDistance, "Least distance in samples (default 1)");
    peaks->add_option("--npeaks", peaksOptions.nPeaks, "Most peaks kept (default inf)");
    peaks->add_flag("--descend", peaksOptions.descend, "Order by height instead of by location");
    peaks->add_flag("--json", peaksOptions.line.json, "Write JSON");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 2;
    }
    try {
        if (*list) return runList(listJson);
        if (*callCommand) {
            callOptions.args = callCommand->remaining();
            return runCall(callOptions);
        }
        if (*stats) return runStats(statsOptions);
        return runPeaks(peaksOptions);
    } catch (const quillet::Error& error) {
        std::cerr << "quillet: " << error.identifier() << ": " << error.what() << "\n";
        return 1;
    } catch (const UsageError& error) {
        std::cerr << "quillet: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "quillet: " << error.what() << "\n";
        return 1;
    }
}
