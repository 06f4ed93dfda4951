// Where the samples of a text table lie: from the lines of the file's head,
// the rows of samples, the sample columns, their names and units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::columns {

// A line of the head that holds cells (blank lines and comments left out).
struct HeadLine {
    std::vector<std::string> cells;
    std::vector<char> numbers;  // 1 where the cell is a number (or one beyond the range of a double)
    std::size_t line = 0;       // 1-based line of the file
    std::size_t offset = 0;     // its first byte in the input
};

struct Layout {
    std::size_t width = 0;                   // cells of a sample row
    std::vector<std::size_t> sampleColumns;  // 0-based, ascending
    std::size_t firstRow = 0;                // index of the first sample row in the head
    std::vector<std::string> names;          // `width` of them, "" when unnamed
    std::vector<std::string> units;          // `width` of them
};

// The layout of `head`; FileError naming `source` and the line for a head
// that holds no rows of samples or a cell that no layout explains.
Layout findLayout(const std::vector<HeadLine>& head, const std::string& source, char decimal);

// True when every non-empty cell (one at least) is a unit: s, mV, [V], (Hz), V/s, V^2/Hz, ...
bool isUnitsLine(const std::vector<std::string>& cells);

// The fault of a cell that should hold a sample, as a message
// "source:line: column K (NAME) ...": empty, not a number, or beyond the range.
std::string cellFault(const std::string& source, std::size_t line, std::size_t column, const std::string& name,
                      std::string_view cell, char decimal);

}  // namespace quillet::columns
