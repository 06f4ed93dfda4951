// quillet jitter FILE: TIE, period, cycle-to-cycle and N-period jitter and
// duty-cycle distortion of a clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/command_table.h"
#include "cli/two_level_input.h"

namespace quillet::cli {

struct JitterCommandOptions {
    TwoLevelOptions level;
    std::string edges;
    std::optional<double> nominalFrequency;  // none: the least-squares line
    std::optional<double> nominalPhase;
    std::optional<std::int64_t> maxN;  // none: JitterOptions' default
    bool series = false;  // one row per edge
    std::string plot;     // image file; empty: no drawing
    bool json = false;
};

int runJitter(const JitterCommandOptions& options);

}  // namespace quillet::cli
