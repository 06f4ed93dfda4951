// quillet pulse FILE: levels, rise and fall times, slew rates, aberrations,
// settling and cycles of a two-level waveform; --plot draws it.
#pragma once

#include <optional>
#include <string>

#include "cli/command_table.h"
#include "cli/two_level_input.h"

namespace quillet::cli {

struct PulseOptions {
    TwoLevelOptions level;
    std::optional<double> seekDuration;
    bool aberrations = false;
    bool cycles = false;
    std::string plot;         // image file; empty: no drawing
    bool transitions = false;
    bool table = false;       // one row per cycle (with cycles)
    bool statistics = false;  // of each mean readout
    bool json = false;
};

int runPulse(const PulseOptions& options);

}  // namespace quillet::cli
