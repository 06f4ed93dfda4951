/*
 * Gives the commands on two-level waveforms their common options, samples and error messages.
 * addTwoLevelOptions stores the level options as typed text, and levelOptionsOf turns it into
 * numbers after parsing. samplesOf and channelsOf read the file, and instantsOf supplies the time
 * axis. Errors thrown while reading or measuring pass through rethrowForCommandLine, which
 * replaces library argument names with what the user typed.
 */
#include "cli/two_level_input.h"

#include <optional>
#include <stdexcept>

#include "cli/numbers.h"
#include "cli/usage_error.h"
#include "quillet/options.h"
#include "quillet/sample_error.h"

namespace quillet::cli {

void addTwoLevelOptions(OptionList& options, TwoLevelOptions& o, bool yColumn) {
    options.positional("file", o.input.file,
                       "Text table (one column x, or columns t,x; a scope's or logic analyser's export), an "
                       "audio file (WAV, FLAC, AIFF), a binary capture (.npy, .npz, .sr, HDF5; a raw dump with --format), "
                       "or - for standard input");
    options.text("--x,--t", o.input.t, "Column of the instants t: index from 1 or header name (default 1 with 2+ columns)",
                 "COLUMN")
        .reading();
    // A command that picks its own columns passes false and hands their names to channelsOf;
    // input.x then stays as it was.
    if (yColumn)
        options.text("--y", o.input.x, "Column of the samples (default 2, or 1 for a one-column file)", "COLUMN")
            .reading();
    addReadOptions(options, o.input.read);
    options.flag("--steps", o.input.steps, "Rows are value changes that hold until the next row (logic-analyser exports)")
        .reading();
    options.row(option::stateLevels, o.stateLevels);
    options.row(option::tolerance, o.tolerance);
    options.row(option::refLevels, o.refLevels);
    options.row(option::xLim, o.xLim);
}

double numberOption(const std::string& option, const std::string& text) {
    const std::optional<double> value = parseNumber(text);
    if (!value) throw UsageError(option + " " + text + ": not a number");
    return *value;
}

// A comma must follow each number but the last. For N = 2, "1,2" finds one at i = 0 and none at i
// = 1 and passes; "1" fails at i = 0 and "1,2,3" at i = 1, where a further comma turns up.
template <size_t N>
std::array<double, N> numbersOption(const std::string& option, const std::string& text) {
    std::array<double, N> values{};
    size_t start = 0;
    for (size_t i = 0; i < N; ++i) {
        const size_t comma = text.find(',', start);
        if ((comma == std::string::npos) != (i == N - 1))
            throw UsageError(option + " " + text + ": " + std::to_string(N) + " numbers separated by commas are needed");
        values[i] = numberOption(option, text.substr(start, comma == std::string::npos ? comma : comma - start));
        start = comma + 1;
    }
    return values;
}
// The template's body is visible only here, so each N used elsewhere needs its own instantiation
// or the program does not link.
template std::array<double, 2> numbersOption<2>(const std::string&, const std::string&);
template std::array<double, 3> numbersOption<3>(const std::string&, const std::string&);

// An option left empty does not touch its field, so b keeps the default it came with.
void levelOptionsOf(const TwoLevelOptions& o, BilevelOptions& b) {
    if (!o.stateLevels.empty()) b.stateLevels = numbersOption<2>("--state-levels", o.stateLevels);
    if (!o.tolerance.empty()) b.tolerance = numberOption("--tolerance", o.tolerance);
    if (!o.refLevels.empty()) b.refLevels = numbersOption<3>("--ref-levels", o.refLevels);
    if (!o.xLim.empty()) b.xLim = numbersOption<2>("--x-lim", o.xLim);
}

// One name goes in, so the first channel is the one asked for; it is moved out of the temporary
// vector.
PulseSamples samplesOf(const TwoLevelOptions& o) { return std::move(channelsOf(o, {o.input.x}).front()); }

std::vector<PulseSamples> channelsOf(const TwoLevelOptions& o, const std::vector<std::string>& xs) {
    std::vector<PulseSamples> channels = readPulseChannels(o.input, xs);
    for (PulseSamples& samples : channels) {
        if (o.input.steps) {
            // Held values last from one instant to the next, which row numbers alone cannot tell.
            // An empty t is the sign that the file gave no such column.
            if (samples.t.empty()) throw UsageError("--steps: the rows need a t column");
            holdValues(samples);
        }
    }
    return channels;
}

std::vector<double> instantsOf(const PulseSamples& samples) {
    if (!samples.t.empty()) return std::vector<double>(samples.t.begin(), samples.t.end());
    // An interval of 0 or less means none is known, and the samples are then counted in steps of
    // 1. Each instant is a product, not a running sum, so rounding errors do not pile up: dt = 0.5
    // gives 0, 0.5, 1.
    const double dt = samples.sampleInterval > 0 ? samples.sampleInterval : 1.0;
    std::vector<double> t(samples.x.size());
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i) * dt;
    return t;
}

void rethrowForCommandLine(const TwoLevelOptions& o, const std::vector<PulseSamples>& channels) {
    try {
        // Throws the exception being handled again so that the handlers below can sort it by type.
        // Outside a catch block this would end the program; a type without a handler leaves
        // unchanged.
        throw;
    } catch (const OptionError& error) {
        const std::string& key = error.key();
        // Faults of the sample values name the file, a bad interval names whichever of --dt and
        // --rate applies, and other keys map to their own option.
        const bool samples = key == "x" || key == "x1" || key == "x2";
        throw UsageError(error.messageFor(samples                    ? o.input.file
                                          : key == "sample_interval" ? intervalOption(o.input.read)
                                                                     : commandLineOptionOf(key)));
    } catch (const SampleError& error) {
        const size_t channel = error.samples() == "x2" ? 1 : 0;
        // The channel may be absent, for instance when reading failed before any was stored. The
        // row cannot be looked up then, so the library's own error goes on.
        if (channel >= channels.size()) throw;
        throw std::runtime_error(error.messageFor(sampleOfFile(channels[channel], error.index())));
    }
}

void rethrowForCommandLine(const TwoLevelOptions& o, const PulseSamples& samples) {
    rethrowForCommandLine(o, std::vector<PulseSamples>{samples});
}

}  // namespace quillet::cli
