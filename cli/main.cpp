// quillet: the command-line tool. Lists the entry points, calls any of them
// with inputs from the command line and files, and measures line statistics
// and peaks of a column of a file.
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include "cli/block_output.h"
#include "cli/command_jitter.h"
#include "cli/command_pulse.h"
#include "cli/command_skew.h"
#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/python_runner.h"
#include "cli/time_base.h"
#include "cli/typed_options.h"
#include "cli/usage_error.h"
#include "quillet/call.h"
#include "quillet/options.h"
#include "quillet/version.h"

namespace {

const char* const general = R"(
Run `quillet SUBCOMMAND --help` for the options and an example of each.
The text output writes each readout in its unit, made from the units of the
file's columns, with an SI prefix (rise_time 6.754 ns), in six significant
digits (--digits N: N; --exact: the fewest that read back to the same bits),
counts as whole numbers, nan, inf and -inf as such; --json writes the exact
numbers in the units of the file (time in seconds) and "units": {key: unit},
with "NaN", "Infinity" and "-Infinity" as strings.
Exit status: 0 success, 1 measurement error (identifier and message on
stderr) or write error, 2 usage error (bad option, argument or input file).)";

const char* const callFooter = R"(
Inputs (after the entry-point name):
  3.5  -1e-3  nan  inf  -inf   a 1x1 double
  true  false                  a 1x1 logical
  [1,2,3]                      a 1x3 double row
  [1;2;3]                      a 3x1 double column ([a,b;c,d] is a 2x2 matrix)
  []                           an empty 0x1 column
  @FILE  @FILE:K  @FILE:NAME   a column of a file: K counts from 1, NAME is a
                               header name; @FILE alone for a one-column file;
                               @- (@-:K) reads standard input; a raw
                               sample dump is read with --format and the
                               other options of binary captures
  s:TEXT                       the text TEXT as a 1xK char row, exactly as written
  any other word               the word itself as a 1xK char row
A token that looks like a number but is none (1e999, [1;2;3];) is refused.
Positions in results are the entry point's own: 1-based doubles.
A result of --json is {"class", "size", "data"} (column-major) for double and
logical arrays, {"class", "size", "text"} for char, and {"class", "size",
"fields", "elements"} for records.

Example: quillet call Statistics @clock.csv:t @clock.csv:x)";

const char* const statsFooter = R"(
Results, one row each (JSON keys alike): y_max, y_min, x_at_max, x_at_min,
peak_to_peak, mean, median, rms, in the units of the y and x columns (V, s;
the letters x and t where the file gives none). Without an x column, x is the 0-based sample index, times the sample interval when the
file states one (Samplerate: 1 MHz); a time column in ms, us, ns or ps is
read in seconds. The text output says the
time base it used on stderr ("# time base: ...").

Example: quillet stats clock.csv --x t --y x)";

const char* const peaksFooter = R"(
Peaks are local maxima (a flat top counts once, at its first sample) and every
+inf sample. Rows: index (0-based), value, and x when the file has an x column
or states its sample interval (x as for stats), each heading with its unit
(value (V), x (ms));
--json writes {"values", "indices", "x"}. The filters apply in this order:
--plateau-size, --min-height, --threshold, --min-distance, --prominence,
--width, then --n-peaks and --sort; the properties they compute are columns
(plateau_size, left_edge, right_edge; prominence, left_base, right_base;
width, width_height, left_ip, right_ip) and JSON keys (plateau_sizes, ...).
"--prominence ," computes the prominences and keeps every peak.

Example: quillet peaks clock.csv --y x --min-height 0.5 --min-distance 25
         quillet peaks noise.csv --prominence 0.2 --width 3,20 --wlen 500)";

void addLineOptions(CLI::App* command, quillet::cli::LineOptions& options) {
    command->add_option("file", options.file, "Text table (CSV, an instrument's export), audio file or binary capture; - for standard input")
        ->required();
    command->add_option("--x", options.x, "x column: number (from 1) or name (default: the first of 2+ columns of samples)");
    command->add_option("--y", options.y, "y column: number (from 1) or name (default: the second, or the only one)");
    addReadOptions(command, options.read);
    addTimeBaseOptions(command, options.read);
    command->add_flag("--json", options.json, "Write JSON");
}

void addDigits(CLI::App* command, const std::string& byDefault = "six") {
    CLI::Option* digits =
        command
            ->add_option_function<int>(
                "--digits", [](int n) { quillet::cli::setDisplayDigits(n); },
                "Round the text output to N significant digits (default: " + byDefault + ")")
            ->type_name("N")
            ->check(CLI::Range(1, 17));
    command->add_flag_callback("--exact", [] { quillet::cli::setDisplayDigits(0); },
                               "Write the text output in the fewest digits that read back to the same bits")
        ->excludes(digits);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillet::cli;
    // A closed pipe is a write error like any other, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"quillet: measurements of oscilloscope and spectrum display lines.", "quillet"};
    app.footer(general);
    app.set_version_flag("--version", std::string("quillet ") + quillet::version());
    app.require_subcommand(1);

    bool listJson = false;
    CLI::App* list = app.add_subcommand("list", "List the entry points with their input and result counts");
    list->add_flag("--json", listJson, "Write JSON");
    list->footer("\nExample: quillet list --json");

    CallOptions callOptions;
    CLI::App* callCommand = app.add_subcommand("call", "Call an entry point: quillet call NAME [INPUTS...]");
    callCommand->add_option("name", callOptions.name, "Entry-point name, e.g. Statistics")->required();
    // The inputs are taken as written: unmatched words are the inputs, in
    // order, so that [1;2], -inf or a word that names a command stay inputs.
    callCommand->allow_extras();
    callCommand->add_option("--nargout", callOptions.nargout, "Number of results (default: all)")->type_name("COUNT");
    callCommand->add_flag("--json", callOptions.json, "Write JSON");
    addAllowTruncated(callCommand, callOptions.read.allowTruncated);
    addCaptureOptions(callCommand, callOptions.read);
    addTimeBaseOptions(callCommand, callOptions.read);
    addDigits(callCommand, "the fewest that read back exactly");
    callCommand->footer(callFooter);

    LineOptions statsOptions;
    CLI::App* stats = app.add_subcommand("stats", "Line statistics of a column of a file");
    addLineOptions(stats, statsOptions);
    addDigits(stats);
    stats->footer(statsFooter);

    PeaksOptions peaksOptions;
    quillet::PeakOptions& filters = peaksOptions.filters;
    CLI::App* peaks = app.add_subcommand("peaks", "Peaks of a column of a file, with 0-based indices");
    addLineOptions(peaks, peaksOptions.line);
    addNumberOption(peaks, "--min-height", filters.minHeight, "A peak must be strictly higher (default -inf)");
    addNumberOption(peaks, "--threshold", filters.threshold,
                    "A peak must rise at least this much over both neighbours (>= 0, default 0)");
    addNumberOption(peaks, "--min-distance", filters.minDistance,
                    "Of peaks at most this many samples apart (inclusive) the highest stays (>= 0, default 0)");
    addRangeOption(peaks, "--plateau-size", filters.plateauSize,
                   "Keep peaks whose flat top is so many samples long (a least, or MIN,MAX; applied first)");
    addRangeOption(peaks, "--prominence", filters.prominence,
                   "Keep peaks of this prominence (a least, or MIN,MAX with an end left empty for none)");
    addRangeOption(peaks, "--width", filters.width,
                   "Keep peaks of this width in samples, at --rel-height (a least, or MIN,MAX)");
    addNumberOption(peaks, "--wlen", filters.wlen,
                    "Window of the prominences in samples, centred on each peak (> 1, default the whole record)");
    addNumberOption(peaks, "--rel-height", filters.relHeight,
                    "Height of the widths below the peak, a part of its prominence (>= 0, default 0.5)");
    addCountOption(peaks, "--n-peaks", filters.nPeaks, "Keep at most this many, the first in --sort order (default all)");
    std::string sort = "location";
    peaks->add_option("--sort", sort, "Order: location (by index) or descend (by height, highest first)")
        ->check(CLI::IsMember({"location", "descend"}));
    addDigits(peaks);
    peaks->footer(peaksFooter);

    CLI::App* batch = app.add_subcommand(
        "batch", "Measure many files at once, locally or on a cluster: quillet batch MEASUREMENT FILE... "
                 "(runs Python's quillet.batch; quillet batch --help lists its options)");
    batch->prefix_command();  // every word after `batch` is the Python part's
    batch->set_help_flag();   // so is --help, which lists the options of the Python part
    PulseOptions pulseOptions;
    CLI::App* pulse = addPulseCommand(app, pulseOptions);
    addDigits(pulse);
    JitterCommandOptions jitterOptions;
    CLI::App* jitter = addJitterCommand(app, jitterOptions);
    addDigits(jitter);
    SkewCommandOptions skewOptions;
    CLI::App* skewCommand = addSkewCommand(app, skewOptions);
    addDigits(skewCommand);

    ChanpowerOptions chanpowerOptions;
    CLI::App* chanpower = addChanpowerCommand(app, chanpowerOptions);
    ObwOptions obwOptions;
    CLI::App* obw = addObwCommand(app, obwOptions);
    AcprOptions acprOptions;
    CLI::App* acpr = addAcprCommand(app, acprOptions);
    ThdOptions thdOptions;
    CLI::App* thd = addThdCommand(app, thdOptions);
    ImdOptions imdOptions;
    CLI::App* imd = addImdCommand(app, imdOptions);
    for (CLI::App* command : {chanpower, obw, acpr, thd, imd}) addDigits(command);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version are output like any other: collected and
        // written where a failed write can be told.
        std::ostringstream text;
        if (app.exit(error, text, std::cerr) != 0) return 2;
        const std::string help = text.str();
        try {
            writeAll(STDOUT_FILENO, help.data(), help.size());
        } catch (const WriteError& failure) {
            std::cerr << "quillet: " << failure.what() << "\n";
            return 1;
        }
        return 0;
    }
    if (*batch) {
        std::vector<std::string> args{"batch"};
        for (const std::string& word : batch->remaining()) args.push_back(word);
        return runPythonPart(args);
    }
    filters.sort = sort == "descend" ? quillet::PeakSort::Descend : quillet::PeakSort::Location;
    // The results are written a block at a time as they are formatted; a
    // failed write throws out of the command (badbit rethrows it), which then
    // stops. Output under a block of a command that fails is not written.
    BlockOutput output(STDOUT_FILENO);
    std::streambuf* const terminal = std::cout.rdbuf(&output);
    std::cout.exceptions(std::ios::badbit);
    int status = 0;
    try {
        if (*list) {
            status = runList(listJson);
        } else if (*callCommand) {
            // The entry points' results as they are, unless rounded.
            if (callCommand->count("--digits") == 0) setDisplayDigits(0);
            callOptions.args = callCommand->remaining();
            status = runCall(callOptions);
        } else if (*stats) {
            status = runStats(statsOptions);
        } else if (*pulse) {
            status = runPulse(pulseOptions);
        } else if (*jitter) {
            status = runJitter(jitterOptions);
        } else if (*skewCommand) {
            status = runSkew(skewOptions);
        } else if (*chanpower) {
            status = runChanpower(chanpowerOptions);
        } else if (*obw) {
            status = runObw(obwOptions);
        } else if (*acpr) {
            status = runAcpr(acprOptions);
        } else if (*thd) {
            status = runThd(thdOptions);
        } else if (*imd) {
            status = runImd(imdOptions);
        } else {
            status = runPeaks(peaksOptions);
        }
        sayTimeBase();
        output.flushBlock();
    } catch (...) {
        output.discard();
        std::cout.exceptions(std::ios::goodbit);
        std::cout.clear();
        std::cout.rdbuf(terminal);
        try {
            throw;
        } catch (const WriteError& error) {
            std::cerr << "quillet: " << error.what() << "\n";
            return 1;
        } catch (const quillet::Error& error) {
            std::cerr << "quillet: " << error.identifier() << ": " << error.what() << "\n";
            return 1;
        } catch (const quillet::OptionError& error) {
            std::cerr << "quillet: " << error.messageFor(quillet::commandLineOptionOf(error.key())) << "\n";
            return 2;
        } catch (const UsageError& error) {
            std::cerr << "quillet: " << error.what() << "\n";
            return 2;
        } catch (const std::exception& error) {
            std::cerr << "quillet: " << error.what() << "\n";
            return 1;
        }
    }
    std::cout.rdbuf(terminal);
    return status;
}
