// What the commands on two-level waveforms (pulse, jitter) share: the file
// and its columns, the sample interval, the state and reference levels and
// the window, and the spelling of their errors for the command line.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cli/option_list.h"
#include "cli/pulse_input.h"
#include "quillet/bilevel_metrics.h"

namespace quillet::cli {

struct TwoLevelOptions {
    PulseInputOptions input;
    // As typed (checked by their rows); empty: the default of BilevelOptions.
    std::string stateLevels;  // "LOW,HIGH"; empty: estimated
    std::string tolerance;
    std::string refLevels;    // "LOWER,MIDDLE,UPPER"
    std::string xLim;         // "START,END"; empty: the whole record
};

// FILE, --x (the t column; --t), --y (the samples, unless the command
// chooses its columns otherwise), the read options with --dt and --rate,
// --steps, --state-levels, --tolerance, --ref-levels and --x-lim.
void addTwoLevelOptions(OptionList& options, TwoLevelOptions& level, bool yColumn = true);

// A number, or N numbers separated by commas; UsageError naming the option.
double numberOption(const std::string& option, const std::string& text);
template <size_t N>
std::array<double, N> numbersOption(const std::string& option, const std::string& text);

// The levels and the window into b.
void levelOptionsOf(const TwoLevelOptions& o, BilevelOptions& b);

// The samples as measured: the file's, held at each change with --steps;
// channelsOf: those of several x columns.
PulseSamples samplesOf(const TwoLevelOptions& o);
std::vector<PulseSamples> channelsOf(const TwoLevelOptions& o, const std::vector<std::string>& xs);
// The instants the measurement uses: the file's, or k dt (dt = 1 without
// one), formed as the C++ API forms them.
std::vector<double> instantsOf(const PulseSamples& samples);

// Inside a catch block: an OptionError as a usage error naming the option as
// typed (the file for the samples, --dt or --rate for the sample interval), a
// SampleError as a measurement error naming the file's row and column (of
// the channel x or x1, or x2: channels[0] or [1]); others as they are.
[[noreturn]] void rethrowForCommandLine(const TwoLevelOptions& o, const std::vector<PulseSamples>& channels);
[[noreturn]] void rethrowForCommandLine(const TwoLevelOptions& o, const PulseSamples& samples);

// Runs work(), which reads `channels` (one PulseSamples or several) and
// measures them; what it throws leaves as rethrowForCommandLine gives it.
template <class Channels, class Work>
void measureForCommandLine(const TwoLevelOptions& o, const Channels& channels, Work work) {
    try {
        work();
    } catch (const std::exception&) {
        rethrowForCommandLine(o, channels);
    }
}

}  // namespace quillet::cli
