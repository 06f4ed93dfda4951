// The samples that `quillet pulse` measures, from a CSV file (plain, or a
// scope's or logic analyser's export with lines of settings before the data)
// or a WAV file.
#pragma once

#include <string>
#include <vector>

namespace quillet::cli {

struct PulseInputOptions {
    std::string file;     // "-": standard input (CSV only)
    std::string t;        // t column: 1-based index or header name
    std::string x;        // x column
    std::string channel;  // WAV channel, 1-based
    bool steps = false;   // rows are value changes that hold until the next row
};

struct PulseSamples {
    std::vector<double> x;
    std::vector<double> t;      // empty: no instants in the file
    double sampleInterval = 0;  // from a WAV file's rate; 0 otherwise
};

// CSV: the data block is the longest run of lines at the end of the file
// whose cells are all numbers, with as many cells each; a line of as many
// cells right before it is the header of column names, and any other lines
// before it are skipped. One column is x; with more, t is column 1 and x
// column 2 unless chosen. A file ending in .wav (any case) is read as WAV:
// x is the chosen channel (default 1), scaled to -1 .. 1. Faults throw
// UsageError naming the file.
PulseSamples readPulseSamples(const PulseInputOptions& options);

// Rows of value changes as a waveform that holds each value until the next
// instant: (t(k), x(k - 1)) is put before every (t(k), x(k)), so each change
// becomes a step of zero duration.
void holdValues(PulseSamples& samples);

}  // namespace quillet::cli
