#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "readers/columns_cells_internal.h"
#include "readers/columns_internal.h"

namespace quillet::columns {
namespace {

bool isBlank(char c, const Dialect& d) { return c == ' ' || c == '\r' || (c == '\t' && d.delimiter != '\t'); }

bool endsCell(char c, const Dialect& d) {
    return c == '\n' || (d.delimiter == ' ' ? c == ' ' || c == '\t' : c == d.delimiter);
}

// The cell from p up to the next delimiter or line end, blanks trimmed.
// `lineEnd` is the first line end at or after p when it is not before p
// (`end` when there is none), and is found again when it is: the cells of a
// line share one search for its end, so that a long line is scanned once.
const char* plainCell(const char* p, const char* end, const Dialect& d, std::string_view& cell, const char*& lineEnd) {
    const char* q = p;
    if (d.delimiter == ' ') {
        while (q < end && !endsCell(*q, d)) ++q;
    } else {
        if (lineEnd == nullptr || lineEnd < p) {
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            lineEnd = newline != nullptr ? newline : end;
        }
        const char* delimiter = static_cast<const char*>(std::memchr(p, d.delimiter, static_cast<std::size_t>(lineEnd - p)));
        q = delimiter != nullptr ? delimiter : lineEnd;
    }
    const char* last = q;
    while (last > p && isBlank(last[-1], d)) --last;
    cell = std::string_view(p, static_cast<std::size_t>(last - p));
    return q;
}

// A quoted cell from the opening quote at p; nullptr when it is still open at `end`.
const char* quotedCell(const char* p, const char* end, Record& out, std::string_view& cell) {
    const char* start = p + 1;
    const char* q = start;
    bool doubled = false;
    for (;;) {
        q = static_cast<const char*>(std::memchr(q, '"', static_cast<std::size_t>(end - q)));
        if (q == nullptr) return nullptr;
        if (q + 1 == end || q[1] != '"') break;
        doubled = true;
        q += 2;
    }
    out.lineEnds += static_cast<std::size_t>(std::count(start, q, '\n'));
    if (!doubled) {
        cell = std::string_view(start, static_cast<std::size_t>(q - start));
    } else {
        std::string& text = out.unescaped.emplace_back();
        for (const char* c = start; c < q; ++c) {
            text += *c;
            if (*c == '"') ++c;
        }
        cell = text;
    }
    return q + 1;
}

}  // namespace

bool isCommentStart(char first, const Dialect& dialect) {
    return first == '#' || (first == ';' && dialect.delimiter != ';');
}

const char* splitRecord(const char* p, const char* end, bool final, const Dialect& d, Record& out) {
    out.cells.clear();
    out.unescaped.clear();
    out.lineEnds = 0;
    const char* q = p;
    while (q < end && isBlank(*q, d)) ++q;
    if (q == end || *q == '\n') {
        if (q == end && !final) return nullptr;
        out.kind = RecordKind::Blank;
        out.lineEnds = q == end ? 0 : 1;
        return q == end ? end : q + 1;
    }
    if (isCommentStart(*q, d)) {
        const char* newline = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
        if (newline == nullptr && !final) return nullptr;
        out.kind = RecordKind::Comment;
        out.lineEnds = newline == nullptr ? 0 : 1;
        return newline == nullptr ? end : newline + 1;
    }
    out.kind = RecordKind::Cells;
    const char* lineEnd = nullptr;
    for (;;) {
        while (q < end && isBlank(*q, d)) ++q;
        std::string_view cell;
        if (q < end && *q == '"') {
            const char* after = quotedCell(q, end, out, cell);
            // A quote at the very end may still be the first of "".
            if (after == nullptr || (after == end && !final)) {
                if (!final) return nullptr;
                out.kind = RecordKind::OpenQuote;
                return nullptr;
            }
            q = after;
            // Text after the closing quote belongs to the cell as written.
            std::string_view rest;
            q = plainCell(q, end, d, rest, lineEnd);
            if (!rest.empty()) {
                std::string& text = out.unescaped.emplace_back(cell);
                text += rest;
                cell = text;
            }
        } else {
            q = plainCell(q, end, d, cell, lineEnd);
        }
        out.cells.push_back(cell);
        pollEveryBlock(out.cells.size());
        if (d.delimiter == ' ')
            while (q < end && isBlank(*q, d)) ++q;
        if (q == end) {
            if (!final) return nullptr;
            break;
        }
        if (*q == '\n') {
            ++q;
            ++out.lineEnds;
            break;
        }
        if (d.delimiter != ' ') ++q;  // the delimiter
    }
    while (!out.cells.empty() && out.cells.back().empty()) out.cells.pop_back();
    if (out.cells.empty()) out.kind = RecordKind::Blank;
    return q;
}

namespace {

struct Score {
    std::size_t rows = 0;     // lines that are rows of numbers
    std::size_t numbers = 0;  // numbers in them
    std::size_t cells = 0;    // numbers in any line (settings beside samples in every line)
    bool operator>(const Score& other) const {
        if (rows != other.rows) return rows > other.rows;
        return numbers != other.numbers ? numbers > other.numbers : cells > other.cells;
    }
};

Score scoreOf(const std::deque<std::string_view>& lines, const Dialect& d) {
    Score score;
    Record record;
    for (std::string_view line : lines) {
        const char* end = splitRecord(line.data(), line.data() + line.size(), true, d, record);
        if (end == nullptr || record.kind != RecordKind::Cells) continue;
        std::size_t numbers = 0;
        bool allNumbers = true;
        for (std::size_t k = 0; k < record.cells.size(); ++k) {
            pollEveryBlock(k);
            const std::string_view cell = record.cells[k];
            if (cell.empty()) continue;
            bool outOfRange = false;
            if (parseNumber(cell, d.decimal, &outOfRange) || outOfRange)
                ++numbers;
            else
                allNumbers = false;
        }
        score.cells += numbers;
        if (allNumbers && numbers > 0) {
            ++score.rows;
            score.numbers += numbers;
        }
    }
    return score;
}

}  // namespace

Dialect findDialect(std::string_view head, const ColumnsOptions& options) {
    // The last lines that are not blank and do not begin with '#'; quoted line
    // ends are rare enough in a head to be taken as line ends here.
    constexpr std::size_t Looked = 64;
    // A last line without its line end may be cut short: left out unless it is all there is.
    const std::size_t lastEnd = head.rfind('\n');
    if (lastEnd != std::string_view::npos) head = head.substr(0, lastEnd + 1);
    std::deque<std::string_view> lines;
    for (std::size_t from = 0; from < head.size();) {
        const std::size_t newline = head.find('\n', from);
        const std::size_t to = newline == std::string_view::npos ? head.size() : newline + 1;
        const std::string_view line = head.substr(from, to - from);
        from = to;
        const std::size_t first = line.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos || line[first] == '#') continue;
        lines.push_back(line);
        if (lines.size() > Looked) lines.pop_front();
    }
    static constexpr std::array<Dialect, 8> candidates = {{{',', '.'}, {';', '.'}, {'\t', '.'}, {' ', '.'},
                                                           {';', ','}, {'\t', ','}, {' ', ','}, {',', ','}}};
    std::optional<Dialect> best;
    Score bestScore;
    for (const Dialect& d : candidates) {
        if (options.delimiter && *options.delimiter != d.delimiter) continue;
        if (options.decimal && *options.decimal != d.decimal) continue;
        // Decimal commas between commas only when both are asked for (quoted cells).
        if (d.delimiter == ',' && d.decimal == ',' && !options.delimiter) continue;
        const Score score = scoreOf(lines, d);
        if (!best || score > bestScore) {
            best = d;
            bestScore = score;
        }
    }
    if (best) return *best;
    return Dialect{options.delimiter.value_or(','), options.decimal.value_or('.')};
}

}  // namespace quillet::columns
