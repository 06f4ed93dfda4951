// The tool's commands. Each returns the exit status; a measurement error
// leaves as quillet::Error, a mistake in the call or its files as UsageError.
#pragma once

#include <CLI/CLI.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "cli/csv_table.h"
#include "cli/spectrum_input.h"
#include "quillet/measurements.h"

namespace quillet::cli {

int runList(bool json);

struct CallOptions {
    std::string name;
    std::vector<std::string> args;
    std::string nargout;  // empty: every result the entry point has
    bool json = false;
    ReadFlags read;  // of the @FILE inputs: --allow-truncated and the options of binary captures
};
int runCall(const CallOptions& options);

// The columns of the file that stats and peaks measure: `x` and `y` select
// by number (from 1) or name. By default a file of one column of samples is
// y, and with more x is the first column of samples and y the second; in an
// audio file x is the time and y the channel. A text file that states its
// sample interval and has no time column (defaultTimeColumn) has y first and
// x the sample index times the interval.
struct LineOptions {
    std::string file;
    std::string x;
    std::string y;
    ReadFlags read;
    bool json = false;
};
int runStats(const LineOptions& options);

struct PeaksOptions {
    LineOptions line;
    PeakOptions filters;
};
int runPeaks(const PeaksOptions& options);

// The spectral and distortion subcommands (cli/command_<name>.cpp), on a
// spectrum file or a record of samples (cli/spectrum_input.h).
struct ChanpowerOptions {
    SpectrumInputOptions input;
    BandOptions band;
};
struct ObwOptions {
    SpectrumInputOptions input;
    BandOptions band;
    double pct = 99.0;
};
struct AcprOptions {
    SpectrumInputOptions input;
    double center = NAN, adjacentWidth = NAN, channelWidth = NAN;
    std::string offsets;  // "A,B,..."
    std::string filter;   // "gaussian,BT" or "rrc,ROLLOFF"; empty: none
};
struct ThdOptions {
    DistortionInputOptions input;
    std::optional<std::int64_t> nHarmonics;  // default 6
    std::string band;                        // "LO,HI" (Hz); empty: 20,20000
    std::string weighting;                   // "A"; empty: none
};
CLI::App* addChanpowerCommand(CLI::App& app, ChanpowerOptions& options);
CLI::App* addObwCommand(CLI::App& app, ObwOptions& options);
CLI::App* addAcprCommand(CLI::App& app, AcprOptions& options);
CLI::App* addThdCommand(CLI::App& app, ThdOptions& options);
struct ImdOptions {
    DistortionInputOptions input;
    std::optional<double> gain;  // dB, input to output; none: no iip3
};
CLI::App* addImdCommand(CLI::App& app, ImdOptions& options);
int runChanpower(const ChanpowerOptions& options);
int runObw(const ObwOptions& options);
int runAcpr(const AcprOptions& options);
int runThd(const ThdOptions& options);
int runImd(const ImdOptions& options);

}  // namespace quillet::cli
