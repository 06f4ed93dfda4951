// Files of samples on the command line, read by quillet::readColumns: the
// reading options every command that reads a file takes, a column chosen by
// its number (from 1, as the file's columns count) or its name, and files
// read once however often they are named.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <map>
#include <string>

#include "quillet/columns_file.h"

namespace quillet::cli {

struct ReadFlags {
    std::string delimiter;     // "," ";" "tab" "blanks" (a tab or a blank as themselves too); found when empty
    std::string decimal;       // "." or ","; found when empty
    std::int64_t skipRows = 0;
    std::int64_t channel = 0;  // audio channel from 1; 0 when not given
    bool allowTruncated = false;
    bool rawValues = false;    // the values as written: no time column made seconds
};

// --delimiter, --decimal, --skip-rows, --channel and --allow-truncated.
void addReadOptions(CLI::App* command, ReadFlags& flags);
// --allow-truncated alone, for a command whose files take no other option.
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

// For an audio file, the index of channel flags.channel (from 1; 1 when not
// given); UsageError for a channel the file lacks, or --channel on a text file.
std::size_t channelColumn(const ColumnsFile& file, const ReadFlags& flags);

// Files read so far, by path, so that a file (standard input above all) is
// read once however often it is named; with their values as written, as the
// entry points take them.
struct ColumnsCache {
    std::map<std::string, ColumnsFile> files;
    bool allowTruncated = false;
};
const ColumnsFile& cachedInput(ColumnsCache& cache, const std::string& path);

}  // namespace quillet::cli
