// --plot FILE.png of the commands on two-level waveforms: the Python part
// (`python3 -m quillet plot-pulse` or `plot-jitter`) measures the same
// samples with the same options again and draws them.
#pragma once

#include <string>
#include <vector>

#include "cli/pulse_input.h"
#include "quillet/bilevel_metrics.h"
#include "quillet/result_array.h"

namespace quillet::cli {

// The options of the levels, the window and the title (the file's name), as
// the Python part reads them: each value joined to its option.
std::vector<std::string> levelArguments(const BilevelOptions& b, const std::string& file);

// The names and units of the samples and their instants, as the Python part
// labels its axes with them (an unknown unit left out).
std::vector<std::string> nameArguments(const PulseSamples& samples);

// Runs the Python part with `arguments` (its command first) on the samples,
// handed over in a temporary file of float64 instants followed by as many
// values, and draws into `out`; std::runtime_error when the drawing is not
// made (the Python part says why on standard error).
void drawRecord(std::vector<std::string> arguments, const std::vector<double>& t, const ResultArray<double>& x,
                const std::string& out);

}  // namespace quillet::cli
