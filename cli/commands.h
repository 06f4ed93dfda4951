// The tool's commands. Each returns the exit status; a measurement error
// leaves as quillet::Error, a mistake in the call or its files as UsageError.
#pragma once

#include <string>
#include <vector>

#include "quillet/measurements.h"

namespace quillet::cli {

int runList(bool json);

struct CallOptions {
    std::string name;
    std::vector<std::string> args;
    std::string nargout;  // empty: every result the entry point has
    bool json = false;
};
int runCall(const CallOptions& options);

// The columns of the file that stats and peaks measure: `x` and `y` select
// by 1-based index or header name. By default a one-column file is y, and
// with more columns x is column 1 and y column 2.
struct LineOptions {
    std::string file;
    std::string x;
    std::string y;
    bool json = false;
};
int runStats(const LineOptions& options);

struct PeaksOptions {
    LineOptions line;
    PeakOptions filters;
};
int runPeaks(const PeaksOptions& options);

}  // namespace quillet::cli
