// The tool's commands, each declared by a row of cli/command_table.cpp. A
// run returns the exit status; a measurement error leaves as quillet::Error,
// a mistake in the call or its files as UsageError.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/csv_table.h"
#include "cli/spectrum_input.h"
#include "quillet/measurements.h"

namespace quillet::cli {

Run declareList(OptionList& options);
Run declareCall(OptionList& options);
Run declareStats(OptionList& options);
Run declarePeaks(OptionList& options);
Run declarePulse(OptionList& options);
Run declareJitter(OptionList& options);
Run declareSkew(OptionList& options);
Run declareChanpower(OptionList& options);
Run declareObw(OptionList& options);
Run declareAcpr(OptionList& options);
Run declareThd(OptionList& options);
Run declareImd(OptionList& options);
// `quillet batch NAME`: the options of `measurement` but those that only
// shape its output, then FILE... and batch's own.
Run declareBatch(const Command& measurement, OptionList& options);

int runList(bool json);

struct CallOptions {
    std::string name;
    std::vector<std::string> args;
    std::string nargout;  // empty: every result the entry point has
    bool json = false;
    ReadFlags read;  // of the @FILE inputs: --allow-truncated and the options of binary captures
};
int runCall(const CallOptions& options);

// The columns of the file that stats and peaks measure: `x` (the abscissa)
// and `y` (the values) select by number (from 1) or name, never one column. By default a file of one column of samples is
// y, and with more x is the first column of samples and y the second; in an
// audio file x is the time and y the channel. A text file that states its
// sample interval (or is given one, --dt or --rate) and has no time column
// (defaultTimeColumn) has y first and x the sample index times the interval.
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
    double pct = option::pct.number;
};
struct AcprOptions {
    SpectrumInputOptions input;
    double center = NAN, adjacentWidth = NAN, channelWidth = NAN;
    std::string offsets;  // "A,B,..."
    std::string filter;   // "gaussian,BT" or "rrc,ROLLOFF"; empty: none
};
struct ThdOptions {
    DistortionInputOptions input;
    std::optional<std::int64_t> nHarmonics;  // none: the row's default
    std::string band;                        // "LO,HI" (Hz); empty: the row's default
    std::string weighting;                   // "A"; empty: none
};
struct ImdOptions {
    DistortionInputOptions input;
    std::optional<double> gain;  // dB, input to output; none: no iip3
};
int runChanpower(const ChanpowerOptions& options);
int runObw(const ObwOptions& options);
int runAcpr(const AcprOptions& options);
int runThd(const ThdOptions& options);
int runImd(const ImdOptions& options);

}  // namespace quillet::cli
