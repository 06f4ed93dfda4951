// The samples that `quillet pulse` measures, from any file readColumns reads:
// a text table (plain, or a scope's or logic analyser's export) or an audio file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/csv_table.h"
#include "quillet/readout_units.h"
#include "quillet/result_array.h"

namespace quillet::cli {

struct PulseInputOptions {
    std::string file;     // "-": standard input
    std::string t;        // t column (--x): number (from 1) or name
    std::string x;        // x column (--y): the samples
    ReadFlags read;       // --delimiter, --decimal, --skip-rows, --channel, --dt, --rate
    bool steps = false;   // rows are value changes that hold until the next row
};

struct PulseSamples {
    ResultArray<double> x;
    ResultArray<double> t;      // empty: no instants in the file
    double sampleInterval = 0;  // --dt or --rate, or the file's (its rate, or an interval it states); 0 otherwise
    std::string timeBase;       // what the time axis is, for "# time base: ..."
    std::string source;         // the file as named
    std::string xColumn;        // "column 2 (x)": the x column as the file numbers and names it
    bool held = false;          // two samples a row (holdValues)
    QuantityUnits units;        // of x and of t as the file states them (t in s with an interval)
    std::string xName = "x";    // the names the file gives x and t
    std::string tName = "t";
};

// The samples of the x columns `xs` of one file, read once, each with the
// instants. Text: x is the first column that is not the file's time column
// (defaultTimeColumn) unless chosen (an empty x: the default); t is --x, else
// the file's time column unless a sample interval is given (--dt, --rate),
// which wins over the interval the file states and its sequence column (and
// is refused beside a t column). Audio: x is the chosen channel (default 1)
// and the rate gives the sample interval, unless --x names a column. Faults
// throw UsageError naming the file.
std::vector<PulseSamples> readPulseChannels(const PulseInputOptions& options, const std::vector<std::string>& xs);

// Rows of value changes as a waveform that holds each value until the next
// instant: (t(k), x(k - 1)) is put before every (t(k), x(k)), so each change
// becomes a step of zero duration.
void holdValues(PulseSamples& samples);

// Sample `index` of samples.x as the file gives it: "clock.csv: row 11 of
// column 2 (x)", rows of samples counted from 1.
std::string sampleOfFile(const PulseSamples& samples, std::size_t index);

}  // namespace quillet::cli
