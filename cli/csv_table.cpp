#include "cli/csv_table.h"

#include <iostream>

#include "cli/typed_options.h"
#include "cli/usage_error.h"
#include "quillet/options.h"

namespace quillet::cli {
namespace {

std::optional<char> delimiterOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text == "," || text == ";") return text[0];
    if (text == "tab" || text == "\t") return '\t';
    if (text == "blanks" || text == " ") return ' ';
    throw UsageError("--delimiter " + text + ": must be ',', ';', tab or blanks");
}

std::optional<char> decimalOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (text == "." || text == ",") return text[0];
    throw UsageError("--decimal " + text + ": must be '.' or ','");
}

std::string columnList(const ColumnsFile& file) {
    std::string list;
    for (size_t k = 0; k < file.columns.size(); ++k) {
        list += (list.empty() ? "" : ", ") + std::to_string(columnNumber(file, k));
        if (!file.names[k].empty()) list += " (" + file.names[k] + ")";
    }
    return list;
}

}  // namespace

std::int64_t columnNumber(const ColumnsFile& file, size_t k) {
    return file.sampleRate > 0 ? static_cast<std::int64_t>(k) + 1 : file.positions[k] + 1;
}

void addReadOptions(CLI::App* command, ReadFlags& flags) {
    command->add_option("--delimiter", flags.delimiter, "Cell delimiter: ',', ';', tab or blanks (default: found)")
        ->type_name("CHAR");
    command->add_option("--decimal", flags.decimal, "Decimal mark: '.' or ',' (default: found)")->type_name("CHAR");
    addCountOption(command, "--skip-rows", flags.skipRows, 0, "Lines to skip at the start of a text file (default 0)");
    addCountOption(command, "--channel", flags.channel, 1, "Channel of an audio file, from 1 (default 1)");
    addAllowTruncated(command, flags.allowTruncated);
}

void addAllowTruncated(CLI::App* command, bool& allowTruncated) {
    command->add_flag("--allow-truncated", allowTruncated,
                      "Read the frames an audio file cut short holds, with a warning (default: refuse the file)");
}

ColumnsFile readInput(const std::string& path, const ReadFlags& flags) {
    ColumnsOptions options;
    options.delimiter = delimiterOf(flags.delimiter);
    options.decimal = decimalOf(flags.decimal);
    options.skipRows = flags.skipRows;
    options.allowTruncated = flags.allowTruncated;
    options.rawValues = flags.rawValues;
    try {
        ColumnsFile file = readColumns(path, options);
        if (flags.channel != 0 && file.sampleRate == 0)
            throw UsageError("--channel: " + path + " is a text file; --channel chooses a channel of an audio file");
        for (const std::string& warning : file.warnings) std::cerr << "quillet: warning: " << warning << "\n";
        return file;
    } catch (const FileError& error) {
        if (error.allowedBy().empty()) throw UsageError(error.what());
        throw UsageError(std::string(error.what()) + "; " + commandLineOptionOf(error.allowedBy()) + " reads them");
    }
}

std::size_t columnOf(const ColumnsFile& file, const std::string& selector) {
    std::vector<size_t> named;
    for (size_t k = 0; k < file.names.size(); ++k)
        if (!file.names[k].empty() && file.names[k] == selector) named.push_back(k);
    if (named.size() > 1)
        throw UsageError(file.source + ": columns " + std::to_string(columnNumber(file, named[0])) + " and " +
                         std::to_string(columnNumber(file, named[1])) + " are both named '" + selector +
                         "'; choose one by its number");
    if (named.size() == 1) return named[0];
    bool outOfRange = false;
    const std::optional<double> number = parseNumber(selector, '.', &outOfRange);
    if (number && *number >= 1 && *number == static_cast<double>(static_cast<std::int64_t>(*number))) {
        for (size_t k = 0; k < file.columns.size(); ++k)
            if (columnNumber(file, k) == static_cast<std::int64_t>(*number)) return k;
    }
    throw UsageError(file.source + ": no column '" + selector + "' (columns of samples: " +
                     columnList(file) + ")");
}

std::size_t channelColumn(const ColumnsFile& file, const ReadFlags& flags) {
    const std::int64_t channel = flags.channel == 0 ? 1 : flags.channel;
    const std::int64_t channels = static_cast<std::int64_t>(file.columns.size()) - 1;
    if (channel > channels)
        throw UsageError("--channel " + std::to_string(channel) + ": " + file.source + " has channels 1 to " +
                         std::to_string(channels));
    return static_cast<size_t>(channel);
}

const ColumnsFile& cachedInput(ColumnsCache& cache, const std::string& path) {
    const auto found = cache.files.find(path);
    if (found != cache.files.end()) return found->second;
    ReadFlags flags;
    flags.allowTruncated = cache.allowTruncated;
    flags.rawValues = true;
    return cache.files.emplace(path, readInput(path, flags)).first->second;
}

}  // namespace quillet::cli
