// Files of samples on the command line, read by quillet::readColumns: the
// reading options every command that reads a file takes, a column chosen by
// its number (from 1, as the file's columns count) or its name, and files
// read once however often they are named.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "quillet/columns_file.h"

namespace quillet::cli {

struct ReadFlags {
    std::string delimiter;     // "," ";" "tab" "blanks" (a tab or a blank as themselves too); found when empty
    std::string decimal;       // "." or ","; found when empty
    std::int64_t skipRows = 0;
    std::int64_t channel = 0;  // channel of audio or a binary capture, from 1; 0 when not given
    bool allowTruncated = false;
    bool rawValues = false;    // the values as written: no time column made seconds
    bool impliedTime = false;  // a capture's time column left empty (valuesOf fills it when taken)
    // Binary captures: a raw dump's description, an HDF5 dataset, and (by
    // addTimeBaseOptions) the time base.
    std::string format;
    std::string endian;
    std::optional<std::int64_t> headerBytes;
    std::optional<double> scale;
    std::optional<double> offset;
    std::optional<std::int64_t> interleaved;
    std::string dataset;
    std::optional<double> dt;
    std::optional<double> rate;
};

// --delimiter, --decimal, --skip-rows, --channel, --allow-truncated and the
// options of binary captures (addCaptureOptions).
void addReadOptions(CLI::App* command, ReadFlags& flags);
// --format, --endian, --header-bytes, --scale, --offset, --interleaved,
// --dataset.
void addCaptureOptions(CLI::App* command, ReadFlags& flags);
// --dt and --rate of a binary capture, for a command that has no time base
// options of its own.
void addTimeBaseOptions(CLI::App* command, ReadFlags& flags);
// --allow-truncated, for a command whose files take none of the text options (call).
void addAllowTruncated(CLI::App* command, bool& allowTruncated);

// The columns of `path` ("-": standard input); a fault of the file or of the
// options is a UsageError naming the file and line, or the option (and the
// option that reads such a file all the same). What was read despite a fault
// (--allow-truncated) is said on standard error.
ColumnsFile readInput(const std::string& path, const ReadFlags& flags);

// The index into file.columns of the column `selector` names: its number in
// the file (from 1) or its name, which no other column may share.
std::size_t columnOf(const ColumnsFile& file, const std::string& selector);

// The number of column k of file.columns on the command line: text columns
// count as the file's columns, audio columns from the time column.
std::int64_t columnNumber(const ColumnsFile& file, std::size_t k);

// True when column k is a capture's time column left empty (impliedTime);
// valuesOf(file, k): column k's values, such a time column filled first
// with its timeBase.frames instants (whether or not the samples were moved
// out).
bool isImpliedTime(const ColumnsFile& file, std::size_t k);
ResultArray<double>& valuesOf(ColumnsFile& file, std::size_t k);

// The unit of column k of file in readouts' symbols (unitSymbol): of its
// units line, else in brackets after its name ("Level [dBm]"); `unknown`
// when the file gives it none.
std::string columnUnit(const ColumnsFile& file, std::size_t k, const std::string& unknown);

// For an audio file or a binary capture, the index of channel flags.channel
// (from 1; 1 when not given); UsageError for a channel the file lacks.
std::size_t channelColumn(const ColumnsFile& file, const ReadFlags& flags);

// Files read so far, by path, so that a file (standard input above all) is
// read once however often it is named; with their values as written, as the
// entry points take them.
struct ColumnsCache {
    std::map<std::string, ColumnsFile> files;
    ReadFlags read;  // for every file
};
const ColumnsFile& cachedInput(ColumnsCache& cache, const std::string& path);

}  // namespace quillet::cli
