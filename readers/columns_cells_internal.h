// The cells of a text table: records split by a dialect (delimiter and
// decimal mark), and the dialect found from the last lines of a file's head.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "quillet/columns_file.h"

namespace quillet::columns {

struct Dialect {
    char delimiter = ',';  // ' ': runs of blanks
    char decimal = '.';
};

enum class RecordKind { Cells, Blank, Comment, OpenQuote };

struct Record {
    RecordKind kind = RecordKind::Blank;
    std::vector<std::string_view> cells;  // unquoted, trimmed; trailing empty cells dropped
    std::deque<std::string> unescaped;    // the text of quoted cells that hold ""
    std::size_t lineEnds = 0;             // line ends the record spans
};

// Splits the record that starts at `p` into `out` and returns where the next
// one starts. Returns nullptr when the record does not end before `end` and
// more bytes may follow (`final` false), or when a quoted cell is still open
// at the end of the bytes (out.kind OpenQuote). Cells lie in [p, end) or in
// out.unescaped.
const char* splitRecord(const char* p, const char* end, bool final, const Dialect& dialect, Record& out);

// True when the first non-blank character of a line makes it a comment.
bool isCommentStart(char first, const Dialect& dialect);

// The dialect under which most of the last lines of `head` are rows of
// numbers; the options' delimiter and decimal mark when given.
Dialect findDialect(std::string_view head, const ColumnsOptions& options);

}  // namespace quillet::columns
