// The time axis a command measures against, taken from the options or the
// file (quillet::TimeBase), and said on standard error in one line with the
// text output: "# time base: 1 µs per sample (from 'Samplerate: 1 MHz')".
// JSON output leaves it out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "quillet/columns_file.h"

namespace quillet::cli {

// The column taken for time when no option names one: the file's time
// column, else the first of two or more columns unless the file states a
// sample interval (then the interval is the time axis); none otherwise.
std::optional<std::size_t> defaultTimeColumn(const ColumnsFile& file);

// The first column that is not `time`: the default column of samples.
std::size_t defaultSampleColumn(const ColumnsFile& file, std::optional<std::size_t> time);

// "1 µs per sample (from 'Samplerate: 1 MHz')", "(from --dt)": `interval`
// seconds per sample and where it came from.
std::string perSample(double interval, const std::string& from);
// The interval the file states, and where: its words, an audio file's rate,
// or what gave a binary capture its time base.
std::string perSampleOfFile(const ColumnsFile& file);
// Column k of file taken for time: "column 1 (Time), read in seconds from ms".
std::string timeColumnText(const ColumnsFile& file, std::size_t k);

// Keeps "# time base: WHAT" to be written on standard error with the text
// output, when the command succeeds (sayTimeBase).
void noteTimeBase(const std::string& what);
// The same for another word on how the input was read: "# WHAT".
void noteReading(const std::string& what);
void sayTimeBase();

}  // namespace quillet::cli
