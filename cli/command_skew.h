// quillet skew FILE --y A --y B: the delay from each edge of one column to
// the nearest edge of another, and their phase.
#pragma once

#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/two_level_input.h"

namespace quillet::cli {

struct SkewCommandOptions {
    TwoLevelOptions level;      // the first channel's levels (and the second's unless given)
    std::vector<std::string> y; // the two channels' columns
    std::string edges;
    std::string secondStateLevels, secondTolerance, secondRefLevels, secondEdges;  // empty: the first's
    bool delays = false;  // one row per edge
    bool json = false;
};

int runSkew(const SkewCommandOptions& options);

}  // namespace quillet::cli
