// Numeric columns from a CSV file: comma-separated cells, an optional header
// line of column names, one number per cell.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quillet::cli {

struct CsvTable {
    std::string source;              // the path, or "-" for standard input
    std::vector<std::string> names;  // header names; empty without a header
    std::vector<std::vector<double>> columns;
};

// Reads `path` ("-": standard input). The first non-blank line is a header
// when none of its cells is a number. Blank lines are skipped, cells may be
// padded with blanks or wrapped in double quotes, line ends may be CRLF.
// Every data line must hold as many cells as the first line, each a number
// (parseNumber); at least one data line is required. Any fault throws
// UsageError naming the file and line.
CsvTable readCsv(const std::string& path);

// The column named by `selector`: a 1-based index or a header name.
const std::vector<double>& csvColumn(const CsvTable& table, const std::string& selector);

// Tables read so far, by path, so that a file (standard input above all) is
// read once however often it is named.
struct CsvCache {
    std::map<std::string, CsvTable> tables;
};
const CsvTable& cachedCsv(CsvCache& cache, const std::string& path);

}  // namespace quillet::cli
