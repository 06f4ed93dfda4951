#include <algorithm>
#include <map>

#include "quillet/columns_file.h"
#include "readers/columns_internal.h"
#include "readers/columns_layout_internal.h"

namespace quillet::columns {
namespace {

constexpr std::size_t None = static_cast<std::size_t>(-1);

bool hasNumber(const HeadLine& l) { return std::find(l.numbers.begin(), l.numbers.end(), 1) != l.numbers.end(); }

bool numbersIn(const HeadLine& l, const std::vector<std::size_t>& columns) {
    for (std::size_t c : columns)
        if (c >= l.numbers.size() || l.numbers[c] == 0) return false;
    return true;
}

// A line of settings begins with a word: "Record Length,10000".
bool beginsWithWord(const HeadLine& l) {
    for (std::size_t c = 0; c < l.cells.size(); ++c)
        if (!l.cells[c].empty()) return l.numbers[c] == 0;
    return false;
}

// A line of names over one settings line that holds a word over each sample
// column (their units) and values beside: "X,CH1,Start,Increment" over
// "Sequence,Volt,-2.5e-08,5e-10".
bool unitsOver(const HeadLine& names, const HeadLine& units, const Layout& layout) {
    if (names.cells.size() < layout.width || units.cells.size() != names.cells.size()) return false;
    for (std::size_t c : layout.sampleColumns)
        if (units.numbers[c] != 0 || units.cells[c].empty()) return false;
    return true;
}

// Control bytes as \xNN: a NUL would end the message where it is printed.
std::string printable(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        }
    }
    return out;
}

std::string shown(std::string_view cell) {
    constexpr std::size_t longest = 40;
    std::string text = printable(cell.substr(0, longest));
    if (cell.size() > longest) text += "...";
    return "'" + text + "'";
}

}  // namespace

std::string cellFault(const std::string& source, std::size_t line, std::size_t column, const std::string& name,
                      std::string_view cell, char decimal) {
    std::string text = source + ":" + std::to_string(line) + ": column " + std::to_string(column + 1);
    if (!name.empty()) text += " (" + printable(name) + ")";
    if (cell.empty()) return text + " is empty";
    bool outOfRange = false;
    parseNumber(cell, decimal, &outOfRange);
    return text + ": " + shown(cell) + (outOfRange ? " is beyond the range of a double" : " is not a number");
}

Layout findLayout(const std::vector<HeadLine>& head, const std::string& source, char decimal) {
    const std::size_t n = head.size();
    if (n == 0) throw FileError(source + ": the file is empty");
    std::size_t text = None;  // the last line without numbers
    for (std::size_t i = n; i-- > 0;)
        if (!hasNumber(head[i])) {
            text = i;
            break;
        }
    if (text == n - 1) throw FileError(source + ": no data line after line " + std::to_string(head[text].line));

    // The rows of samples have the width most of them have (the first row's on a
    // tie); the last of them tells the sample columns.
    const std::size_t afterText = text == None ? 0 : text + 1;
    std::map<std::size_t, std::size_t> widths;
    for (std::size_t i = afterText; i < n; ++i) ++widths[head[i].cells.size()];
    Layout layout;
    layout.width = head[afterText].cells.size();
    for (const auto& [width, count] : widths)
        if (count > widths[layout.width]) layout.width = width;
    std::size_t lastRow = n - 1;
    while (head[lastRow].cells.size() != layout.width) --lastRow;
    const HeadLine& last = head[lastRow];
    for (std::size_t c = 0; c < last.cells.size(); ++c)
        if (last.numbers[c] != 0) layout.sampleColumns.push_back(c);

    // Lines of settings before the samples, when no line of names parts them.
    std::size_t first = afterText;
    while (first < lastRow && !numbersIn(head[first], layout.sampleColumns) && beginsWithWord(head[first])) ++first;
    layout.firstRow = first;

    layout.names.assign(layout.width, "");
    layout.units.assign(layout.width, "");
    if (text != None && first == afterText && head[text].cells.size() == layout.width) {
        layout.names = head[text].cells;
        if (isUnitsLine(head[text].cells) && text > 0 && !hasNumber(head[text - 1]) &&
            head[text - 1].cells.size() == layout.width) {
            layout.units = layout.names;
            layout.names = head[text - 1].cells;
        }
    } else if (text != None && first == afterText + 1 && unitsOver(head[text], head[afterText], layout)) {
        layout.names.assign(head[text].cells.begin(), head[text].cells.begin() + static_cast<std::ptrdiff_t>(layout.width));
        layout.units.assign(head[afterText].cells.begin(), head[afterText].cells.begin() + static_cast<std::ptrdiff_t>(layout.width));
    }

    // A line without numbers after rows of samples is a fault among them, not a header.
    if (text != None)
        for (std::size_t i = 0; i < text; ++i)
            if (head[i].cells.size() == layout.width &&
                std::find(head[i].numbers.begin(), head[i].numbers.end(), 0) == head[i].numbers.end())
                throw FileError(source + ":" + std::to_string(head[text].line) + ": a line without numbers (" +
                                shown(head[text].cells.front()) + ", ...) among rows of samples (line " +
                                std::to_string(head[i].line) + ")");

    // A column left out must be a column of settings: unnamed, and empty in the last row.
    for (std::size_t c = 0; c < layout.width; ++c) {
        pollEveryBlock(c);
        if (std::binary_search(layout.sampleColumns.begin(), layout.sampleColumns.end(), c)) continue;
        const bool named = !layout.names[c].empty();
        if (!named && last.cells[c].empty()) continue;
        for (std::size_t i = first; i < n; ++i) {
            const HeadLine& row = head[i];
            const std::string cell = c < row.cells.size() ? row.cells[c] : std::string();
            if (c >= row.numbers.size() || row.numbers[c] == 0) {
                std::string fault = cellFault(source, row.line, c, layout.names[c], cell, decimal);
                if (i == 0 && text == None) fault += " (a header line holds no number at all)";
                throw FileError(fault);
            }
        }
    }
    return layout;
}

}  // namespace quillet::columns
