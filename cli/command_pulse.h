// quillet pulse FILE: levels, rise and fall times, slew rates, aberrations,
// settling and cycles of a two-level waveform; --plot draws it.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "cli/two_level_input.h"

namespace quillet::cli {

struct PulseOptions {
    TwoLevelOptions level;
    std::string seekDuration;
    bool aberrations = false;
    bool cycles = false;
    std::string plot;         // image file; empty: no drawing
    bool transitions = false;
    bool table = false;       // one row per cycle (with cycles)
    bool statistics = false;  // of each mean readout
    bool json = false;
};

CLI::App* addPulseCommand(CLI::App& app, PulseOptions& options);
int runPulse(const PulseOptions& options);

}  // namespace quillet::cli
