// Files of samples on the command line, read by quillet::readColumns: the
// reading options every command that reads a file takes, a column chosen by
// its number (from 1, as the file's columns count) or its name, and files
// read once however often they are named.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "cli/option_list.h"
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
    // --dt or --rate: a binary capture's time base, which the reader takes
    // (over what the file says); of any other file, and of standard input,
    // the sample interval the command measures with (givenInterval).
    std::optional<double> dt;
    std::optional<double> rate;
};

// --delimiter, --decimal, --skip-rows, --channel, --allow-truncated, the
// options of binary captures (addCaptureOptions) and --dt and --rate.
void addReadOptions(OptionList& options, ReadFlags& flags);
// --format, --endian, --header-bytes, --scale, --offset, --interleaved,
// --dataset.
void addCaptureOptions(OptionList& options, ReadFlags& flags);
// --dt and --rate (not both).
void addTimeBaseOptions(OptionList& options, ReadFlags& flags);
// --allow-truncated, for a command whose files take none of the text options (call).
void addAllowTruncated(OptionList& options, bool& allowTruncated);

// The sample interval the command applies itself: --dt, or 1 / --rate,
// unless the reader made them the file's time column; none when neither is
// given.
std::optional<double> givenInterval(const ReadFlags& flags, const ColumnsFile& file);
// "--dt" or "--rate", whichever is given.
std::string intervalOption(const ReadFlags& flags);

// UsageError when the abscissa and a column of values are one column.
void refuseSameColumn(const ColumnsFile& file, std::size_t x, std::size_t y);

// The delimiter --delimiter names: ',', ';', tab or blanks (a tab or a blank
// as themselves too); none for an empty text (found by the reader).
std::optional<char> delimiterOf(const std::string& text);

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
