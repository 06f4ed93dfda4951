#include "cli/csv_table.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

#include "cli/numbers.h"
#include "cli/usage_error.h"

namespace quillet::cli {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text;
}

std::vector<std::string_view> cellsOf(std::string_view line) {
    std::vector<std::string_view> cells;
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        cells.push_back(trimmed(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) return cells;
        start = comma + 1;
    }
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::string shown(std::string_view cell) {
    constexpr size_t longest = 40;
    std::string text(cell.substr(0, longest));
    if (cell.size() > longest) text += "...";
    return "'" + text + "'";
}

CsvTable parse(std::istream& in, const std::string& source) {
    CsvTable table;
    table.source = source;
    std::string line;
    size_t lineNumber = 0;
    size_t width = 0;
    size_t firstLine = 0;
    size_t rows = 0;
    const auto where = [&] { return source + ":" + std::to_string(lineNumber) + ": "; };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string_view text(line);
        if (lineNumber == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 mark
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (isBlank(text)) continue;
        const std::vector<std::string_view> cells = cellsOf(text);
        if (width == 0) {
            width = cells.size();
            firstLine = lineNumber;
            table.columns.resize(width);
            bool anyNumber = false;
            for (std::string_view cell : cells) {
                bool outOfRange = false;
                anyNumber = anyNumber || parseNumber(cell, &outOfRange).has_value() || outOfRange;
            }
            if (!anyNumber) {
                for (std::string_view cell : cells) table.names.emplace_back(cell);
                continue;
            }
        }
        if (cells.size() != width)
            throw UsageError(where() + std::to_string(cells.size()) + " cells, but line " +
                             std::to_string(firstLine) + " has " + std::to_string(width));
        for (size_t c = 0; c < width; ++c) {
            const std::string column = "column " + std::to_string(c + 1) +
                                       (table.names.empty() ? "" : " (" + table.names[c] + ")");
            if (cells[c].empty()) throw UsageError(where() + column + " is empty");
            bool outOfRange = false;
            const std::optional<double> value = parseNumber(cells[c], &outOfRange);
            if (outOfRange) throw UsageError(where() + column + ": " + shown(cells[c]) + " is beyond the range of a double");
            if (!value) {
                std::string message = where() + column + ": " + shown(cells[c]) + " is not a number";
                if (rows == 0 && table.names.empty()) message += " (a header line holds no number at all)";
                throw UsageError(message);
            }
            table.columns[c].push_back(*value);
        }
        ++rows;
    }
    if (in.bad()) throw UsageError(source + ": read error: " + std::strerror(errno));
    if (width == 0) throw UsageError(source + ": the file is empty");
    if (rows == 0) throw UsageError(source + ": no data line after the header");
    return table;
}

}  // namespace

CsvTable readCsv(const std::string& path) {
    if (path == "-") return parse(std::cin, "-");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw UsageError(path + ": cannot open: " + std::strerror(errno));
    return parse(file, path);
}

const std::vector<double>& csvColumn(const CsvTable& table, const std::string& selector) {
    for (size_t c = 0; c < table.names.size(); ++c)
        if (table.names[c] == selector) return table.columns[c];
    const std::optional<double> index = parseNumber(selector);
    if (index && *index >= 1 && *index <= static_cast<double>(table.columns.size()) &&
        *index == static_cast<double>(static_cast<size_t>(*index)))
        return table.columns[static_cast<size_t>(*index) - 1];
    std::string known;
    for (const std::string& name : table.names) known += (known.empty() ? "" : ", ") + name;
    throw UsageError(table.source + ": no column '" + selector + "' (columns 1 to " +
                     std::to_string(table.columns.size()) + (known.empty() ? "" : ": " + known) + ")");
}

const CsvTable& cachedCsv(CsvCache& cache, const std::string& path) {
    const auto found = cache.tables.find(path);
    if (found != cache.tables.end()) return found->second;
    return cache.tables.emplace(path, readCsv(path)).first->second;
}

}  // namespace quillet::cli
