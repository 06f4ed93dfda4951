/*
 * Turns the reading options of the command line into one read of a file of samples, and finds
 * columns in the result. The add functions bind options to the fields of a ReadFlags; after the
 * parse, readInput copies those into the reader's options, reads through readWithTimeBase and
 * turns the file's faults into UsageError. The lookups then translate between the numbers and
 * names a user types and indices into file.columns, with columnNumber as the common rule for
 * numbering. cachedInput puts a map by path in front of readInput.
 */
#include "cli/csv_table.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <utility>

#include "cli/usage_error.h"
#include "quillet/options.h"
#include "quillet/readout_units.h"

namespace quillet::cli {
namespace {

// No value means that --decimal was not given, which leaves the reader to find the mark itself.
std::optional<char> decimalOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text == "." || text == ",") return text[0];
    throw UsageError("--decimal " + text + ": must be '.' or ','");
}

// Column k alone.
void keepOnly(ColumnsFile& file, size_t k) {
    // The column is moved out before clear(), which would destroy it. The lists of names, units
    // and positions run parallel to the columns and are cut to the same k. The position is kept as
    // it was, so a second channel left alone still has position 1 and is still numbered 2.
    ResultArray<double> column = std::move(file.columns[k]);
    file.columns.clear();
    file.columns.push_back(std::move(column));
    file.names = {file.names[k]};
    file.units = {file.units[k]};
    file.positions = {file.positions[k]};
}

// Gives a text such as "1 (t), 2, 3 (Level)" for error messages, a column without a name showing
// its number alone.
std::string columnList(const ColumnsFile& file) {
    std::string list;
    for (size_t k = 0; k < file.columns.size(); ++k) {
        list += (list.empty() ? "" : ", ") + std::to_string(columnNumber(file, k));
        if (!file.names[k].empty()) list += " (" + file.names[k] + ")";
    }
    return list;
}

// The file read with --dt or --rate as a binary capture's time base. The
// reader refuses them for any other file once it has seen the first bytes:
// a regular file is then read again without them, for the command to apply.
// Standard input, a pipe or a device cannot be read again (a second open of
// a FIFO waits for a writer; /dev/stdin goes on where the first read ended),
// so it never gives them to the reader.
ColumnsFile readWithTimeBase(const std::string& path, const ReadFlags& flags, ColumnsOptions& options) {
    if (!flags.dt && !flags.rate) return readColumns(path, options);
    if (flags.dt && flags.rate) throw UsageError("--rate: --dt gives the sample interval already");
    std::error_code unknown;
    // With an error code, is_regular_file returns false instead of throwing, so a path that cannot
    // be examined goes to the reader, which reports the fault in its own way.
    if (path == "-" || !std::filesystem::is_regular_file(path, unknown)) return readColumns(path, options);
    options.dt = flags.dt;
    options.rate = flags.rate;
    try {
        return readColumns(path, options);
    } catch (const OptionError& error) {
        // Their values were checked as they were read: the reader refuses only the kind of file.
        if (error.key() != "dt" && error.key() != "rate") throw;
    }
    // Both have to be cleared before the second read, or the reader would refuse the file again
    // for the same reason.
    options.dt = options.rate = std::nullopt;
    return readColumns(path, options);
}

}  // namespace

std::optional<char> delimiterOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text == "," || text == ";") return text[0];
    if (text == "tab" || text == "\t") return '\t';
    if (text == "blanks" || text == " ") return ' ';
    throw UsageError("--delimiter " + text + ": must be ',', ';', tab or blanks");
}

// With a sample rate the index itself counts, index 0 being number 1. Otherwise the position in
// the file counts, so columns at positions 0 and 2 are numbers 1 and 3 although their indices are
// 0 and 1.
std::int64_t columnNumber(const ColumnsFile& file, size_t k) {
    return file.sampleRate > 0 ? static_cast<std::int64_t>(k) + 1 : file.positions[k] + 1;
}

void addReadOptions(OptionList& options, ReadFlags& flags) {
    // The command line names the delimiters tab and blanks, and counts channels from 1.
    options.text("--delimiter", flags.delimiter, "Cell delimiter: ',', ';', tab or blanks (default: found)", "CHAR")
        .reading();
    options.row(option::decimal, flags.decimal).reading();
    options.row(option::skipRows, flags.skipRows).reading();
    options.count("--channel", flags.channel, 1, "Channel of an audio file or a binary capture, from 1 (default 1)")
        .reading();
    addAllowTruncated(options, flags.allowTruncated);
    addCaptureOptions(options, flags);
    addTimeBaseOptions(options, flags);
}

// Each row fills one field of flags, and readInput copies those fields one by one; a new option
// needs a line in both places to have an effect.
void addCaptureOptions(OptionList& options, ReadFlags& flags) {
    options.row(option::format, flags.format).reading();
    options.row(option::endian, flags.endian).reading();
    options.row(option::headerBytes, flags.headerBytes).reading();
    options.row(option::scale, flags.scale).reading();
    options.row(option::offset, flags.offset).reading();
    options.row(option::interleaved, flags.interleaved).reading();
    options.row(option::dataset, flags.dataset).reading();
}

void addTimeBaseOptions(OptionList& options, ReadFlags& flags) {
    options.row(option::dt, flags.dt).reading();
    options.row(option::rate, flags.rate).reading();
}

void addAllowTruncated(OptionList& options, bool& allowTruncated) {
    options.row(option::allowTruncated, allowTruncated).reading();
}

// Also answers "--dt" when neither option is given, so a caller has to know first that one of them
// is.
std::string intervalOption(const ReadFlags& flags) { return flags.rate ? "--rate" : "--dt"; }

std::optional<double> givenInterval(const ReadFlags& flags, const ColumnsFile& file) {
    if (!flags.dt && !flags.rate) return std::nullopt;
    if (file.sampleRate > 0 && file.timeBase.statement == intervalOption(flags)) return std::nullopt;
    // A rate becomes its reciprocal: --rate 1000 gives an interval of 0.001.
    return flags.dt ? *flags.dt : 1 / *flags.rate;
}

// Compares indices, not the texts typed, so a column chosen once by number and once by name is
// caught as well.
void refuseSameColumn(const ColumnsFile& file, std::size_t x, std::size_t y) {
    if (x == y)
        throw UsageError("--x and --y name the same column (" + std::to_string(columnNumber(file, x)) +
                         "): --x is the abscissa, --y the values");
}

ColumnsFile readInput(const std::string& path, const ReadFlags& flags) {
    ColumnsOptions options;
    options.delimiter = delimiterOf(flags.delimiter);
    options.decimal = decimalOf(flags.decimal);
    options.skipRows = flags.skipRows;
    options.allowTruncated = flags.allowTruncated;
    options.format = flags.format;
    // An empty text leaves the default byte order of ColumnsOptions in place.
    if (!flags.endian.empty()) options.endian = flags.endian;
    options.headerBytes = flags.headerBytes;
    options.scale = flags.scale;
    options.offset = flags.offset;
    options.interleaved = flags.interleaved;
    options.dataset = flags.dataset;
    options.rawValues = flags.rawValues;
    options.impliedTime = flags.impliedTime;
    try {
        ColumnsFile file = readWithTimeBase(path, flags, options);
        if (flags.channel != 0 && file.firstLine > 0)
            throw UsageError("--channel: " + path +
                             " is a text file; --channel chooses a channel of an audio file or a binary capture");
        // Without a time column, the channel chosen is the file's only column.
        if (flags.channel != 0 && file.sampleRate == 0) keepOnly(file, channelColumn(file, flags));
        // The options named as typed when they gave a capture its time base.
        if (file.sampleRate > 0 && (flags.dt || flags.rate)) file.timeBase.statement = flags.rate ? "--rate" : "--dt";
        // Warnings go to standard error so that they do not mix with results, such as JSON, on
        // standard output.
        for (const std::string& warning : file.warnings) std::cerr << "quillet: warning: " << warning << "\n";
        return file;
    } catch (const FileError& error) {
        // When the fault names an option that would let the file be read, the message ends with
        // that option as it is typed on the command line; otherwise the reader's text stands
        // alone.
        if (error.allowedBy().empty()) throw UsageError(error.what());
        throw UsageError(std::string(error.what()) + "; " + commandLineOptionOf(error.allowedBy()) + " reads them");
    }
}

std::size_t columnOf(const ColumnsFile& file, const std::string& selector) {
    std::vector<size_t> named;
    // Names are tried before numbers, so a column named "2" is what the selector 2 chooses,
    // wherever it stands. Columns without a name are passed over.
    for (size_t k = 0; k < file.names.size(); ++k)
        if (!file.names[k].empty() && file.names[k] == selector) named.push_back(k);
    if (named.size() > 1)
        throw UsageError(file.source + ": columns " + std::to_string(columnNumber(file, named[0])) + " and " +
                         std::to_string(columnNumber(file, named[1])) + " are both named '" + selector +
                         "'; choose one by its number");
    if (named.size() == 1) return named[0];
    bool outOfRange = false;
    const std::optional<double> number = parseNumber(selector, '.', &outOfRange);
    // The cast drops any fraction, so 2.5 becomes 2, differs from the number read and is refused.
    if (number && *number >= 1 && *number == static_cast<double>(static_cast<std::int64_t>(*number))) {
        // Searches by columnNumber instead of using the number as an index: with columns at
        // positions 0 and 2 of a text file, 3 finds index 1 and 2 finds nothing.
        for (size_t k = 0; k < file.columns.size(); ++k)
            if (columnNumber(file, k) == static_cast<std::int64_t>(*number)) return k;
    }
    throw UsageError(file.source + ": no column '" + selector + "' (columns of samples: " +
                     columnList(file) + ")");
}

// Tests the mark and the index only, so it stays true after valuesOf has filled the column.
bool isImpliedTime(const ColumnsFile& file, std::size_t k) {
    return file.timeBase.implied && static_cast<std::int64_t>(k) == file.timeBase.column;
}

ResultArray<double>& valuesOf(ColumnsFile& file, std::size_t k) {
    // The instants are made at the first request and kept in file, so later calls return the same
    // column without making them again.
    if (isImpliedTime(file, k) && file.columns[k].empty())
        file.columns[k] = impliedInstants(file.timeBase, file.timeBase.frames);
    return file.columns[k];
}

std::string columnUnit(const ColumnsFile& file, std::size_t k, const std::string& unknown) {
    std::string unit = unitSymbol(file.units[k]);
    // Else a unit in brackets after the name: "Level [dBm]".
    const std::string& name = file.names[k];
    // The last opening bracket counts. In "Level [dBm]" it is at index 6, and the length 11
    // exceeds 8, so "[dBm]" goes to unitSymbol; empty brackets fail the length test.
    const std::size_t open = name.find_last_of("[(");
    if (unit.empty() && open != std::string::npos && name.size() > open + 2 &&
        (name.back() == ']' || name.back() == ')'))
        unit = unitSymbol(name.substr(open));
    return unit.empty() ? unknown : unit;
}

std::size_t channelColumn(const ColumnsFile& file, const ReadFlags& flags) {
    const std::int64_t channel = flags.channel == 0 ? 1 : flags.channel;
    std::vector<std::int64_t> channels;
    // Positions are compared, not indices, because a time column or a channel not captured shifts
    // the indices. A negative position belongs to no channel and is left out of the list for the
    // message.
    for (size_t k = 0; k < file.positions.size(); ++k) {
        if (file.positions[k] == channel - 1) return k;
        if (file.positions[k] >= 0) channels.push_back(file.positions[k] + 1);
    }
    // "1 to 4", or each where some are missing (channels not captured).
    std::string list;
    // Channels 1, 2, 3, 4 span 4 - 1 + 1 = 4, equal to their count, and give "1 to 4"; channels 1,
    // 2, 4 also span 4 but are three, and are listed singly. The test relies on ascending
    // positions.
    if (!channels.empty() && channels.back() - channels.front() + 1 == static_cast<std::int64_t>(channels.size()))
        list = std::to_string(channels.front()) + " to " + std::to_string(channels.back());
    else
        for (const std::int64_t c : channels) list += (list.empty() ? "" : ", ") + std::to_string(c);
    throw UsageError("--channel " + std::to_string(channel) + ": " + file.source + " has channels " + list);
}

const ColumnsFile& cachedInput(ColumnsCache& cache, const std::string& path) {
    const auto found = cache.files.find(path);
    if (found != cache.files.end()) return found->second;
    // A copy, so that asking for raw values leaves the cache's own flags unchanged.
    ReadFlags flags = cache.read;
    flags.rawValues = true;
    ColumnsFile file = readInput(path, flags);
    // The entry points take columns as they are: a time base is only a capture's.
    if (givenInterval(flags, file))
        throw UsageError(intervalOption(flags) + ": " + path + " is no binary capture, whose time base it gives");
    // Stored only after the check above, so a refused file never enters the cache. A std::map does
    // not move its elements, so the returned reference stays valid while later files are added.
    return cache.files.emplace(path, std::move(file)).first->second;
}

}  // namespace quillet::cli
