// Text tables, read as they arrive: the head (up to a few hundred rows of
// samples) settles the dialect and the layout, every later row is split,
// checked and its samples appended, one buffer of bytes at a time.
#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "quillet/error.h"
#include "readers/columns_cells_internal.h"
#include "readers/columns_internal.h"
#include "readers/columns_layout_internal.h"
#include "readers/columns_time_base_internal.h"

namespace quillet::columns {
namespace {

// Rows of samples after the last line without numbers that settle the layout.
constexpr std::size_t HeadRows = 256;
// Bytes the dialect is found from (or the whole file when shorter).
constexpr std::size_t DialectBytes = std::size_t{64} << 10;
// Bytes in which a table shows a line end: without one, a NUL byte (a
// binary file, /dev/zero) or no delimiter either (one cell of a MiB) is no
// table, refused before more is read. One line of a million numbers is one.
constexpr std::size_t LineEndWithin = std::size_t{1} << 20;

class Input {
public:
    Input(const ByteSource& source, std::string head) : source_(source), bytes_(head.begin(), head.end()) {
        end_ = bytes_.size();
    }
    const char* begin() const { return bytes_.data() + begin_; }
    const char* end() const { return bytes_.data() + end_; }
    std::size_t size() const { return end_ - begin_; }
    bool atEnd() const { return atEnd_; }
    void consume(const char* to) { begin_ = static_cast<std::size_t>(to - bytes_.data()); }
    // Bytes consumed since the start of the input.
    std::size_t offset() const { return dropped_ + begin_; }

    // Reads more bytes after those not yet consumed; false at the end.
    bool more() {
        if (atEnd_) return false;
        throwIfInterrupted("readColumns");
        if (begin_ > 0) {
            std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
            dropped_ += begin_;
            end_ -= begin_;
            begin_ = 0;
        }
        // Reads grow from 64 KiB to ReadChunk, so a small file takes little.
        if (bytes_.size() - end_ < readSize_ / 2) bytes_.resize(std::max(bytes_.size() * 2, end_ + readSize_));
        readSize_ = std::min(readSize_ * 2, ReadChunk);
        const std::size_t n = source_(bytes_.data() + end_, bytes_.size() - end_);
        end_ += n;
        atEnd_ = n == 0;
        return n > 0;
    }

private:
    const ByteSource& source_;
    std::vector<char> bytes_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t dropped_ = 0;
    std::size_t readSize_ = std::size_t{64} << 10;
    bool atEnd_ = false;
};

class TextReader {
public:
    TextReader(const ByteSource& source, std::string head, const std::string& name, const ColumnsOptions& options,
               std::size_t expectedBytes, const GrowthCheck& stillWritten)
        : in_(source, std::move(head)),
          name_(name),
          options_(options),
          expectedBytes_(expectedBytes),
          stillWritten_(stillWritten) {}

    ColumnsFile read() {
        refuseWithoutLineEnd();
        skipLeadingLines();
        while (!in_.atEnd() && in_.size() < DialectBytes) in_.more();
        dialect_ = findDialect(std::string_view(in_.begin(), in_.size()), options_);
        const std::size_t firstLine = readHeadRows();
        rowValues_.resize(layout_.sampleColumns.size());
        for (;;) {
            if (const char* after = plainRow(in_.begin(), in_.end())) {
                in_.consume(after);
                ++line_;
                continue;
            }
            if (!next()) break;
            addRow(record_.cells, recordLine_);
        }
        return result(firstLine);
    }

private:
    std::string at(std::size_t line) const { return name_ + ":" + std::to_string(line) + ": "; }

    void refuseWithoutLineEnd() {
        while (!in_.atEnd() && in_.size() < LineEndWithin) in_.more();
        if (in_.size() < LineEndWithin) return;
        const auto holds = [&](char c) { return std::memchr(in_.begin(), c, LineEndWithin) != nullptr; };
        if (holds('\n') || holds('\r')) return;
        if (holds('\0')) throw FileError(name_ + ": not a text table: its first MiB holds NUL bytes and no line end");
        for (char delimiter : {',', ';', '\t', ' ', options_.delimiter.value_or(',')})
            if (holds(delimiter)) return;
        throw FileError(name_ + ": not a text table: its first MiB holds no line end and no delimiter");
    }

    // The UTF-8 mark, then the lines --skip-rows names, before anything is split.
    void skipLeadingLines() {
        while (!in_.atEnd() && in_.size() < 3) in_.more();
        if (in_.size() >= 3 && std::memcmp(in_.begin(), "\xEF\xBB\xBF", 3) == 0) in_.consume(in_.begin() + 3);
        // Bytes of the line being skipped already searched for its end.
        std::size_t searched = 0;
        for (std::int64_t skipped = 0; skipped < options_.skipRows;) {
            const void* newline = std::memchr(in_.begin() + searched, '\n', in_.size() - searched);
            if (newline != nullptr) {
                in_.consume(static_cast<const char*>(newline) + 1);
                searched = 0;
                ++line_;
                ++skipped;
                continue;
            }
            searched = in_.size();
            if (!in_.more()) {
                in_.consume(in_.end());
                break;
            }
        }
        // Not "the file is empty", which it need not be.
        if (options_.skipRows > 0 && in_.size() == 0 && !in_.more()) {
            const std::int64_t n = options_.skipRows;
            throw FileError(name_ + ": no line is left after skipping " + std::to_string(n) +
                            (n == 1 ? " line" : " lines"));
        }
    }

    // The next record that holds cells; false at the end of the input.
    bool next() {
        for (;;) {
            if (in_.size() == 0 && (in_.atEnd() || !in_.more())) return false;
            const char* after = splitRecord(in_.begin(), in_.end(), in_.atEnd(), dialect_, record_);
            if (after == nullptr) {
                if (record_.kind == RecordKind::OpenQuote)
                    throw FileError(at(line_) + "a quoted cell begun in this line is not closed");
                // Twice the bytes pending before the record is split again: a
                // record longer than a read is split a few times, not once a read.
                const std::size_t pending = in_.size();
                while (in_.more() && in_.size() < 2 * pending) {
                }
                continue;
            }
            if (record_.kind == RecordKind::Cells) refuseHalfWritten(after);
            if (record_.kind == RecordKind::Comment && inHead_)
                readCommentLine(std::string_view(in_.begin(), static_cast<std::size_t>(after - in_.begin())),
                                dialect_.decimal, stated_);
            recordOffset_ = in_.offset();
            in_.consume(after);
            recordLine_ = line_;
            line_ += record_.lineEnds;
            if (record_.kind == RecordKind::Cells) return true;
        }
    }

    // Reads the head, settles the layout from it and adds its rows of samples;
    // returns the line of the first. The head's cells are let go before the
    // rest is read.
    std::size_t readHeadRows() {
        inHead_ = true;
        const std::vector<HeadLine> head = readHead();
        inHead_ = false;
        layout_ = findLayout(head, name_, dialect_.decimal);
        readHeadLines(head, layout_, dialect_.decimal, stated_);
        columns_.resize(layout_.sampleColumns.size());
        reserveRows(head);
        for (std::size_t i = layout_.firstRow; i < head.size(); ++i) {
            std::vector<std::string_view> cells(head[i].cells.begin(), head[i].cells.end());
            addRow(cells, head[i].line);
        }
        return head[layout_.firstRow].line;
    }

    // A last line without its line end, in a file that grew while it was
    // read: the writer has not finished it yet.
    void refuseHalfWritten(const char* after) const {
        if (!in_.atEnd() || after != in_.end() || after[-1] == '\n' || !stillWritten_ || !stillWritten_()) return;
        throw FileError(at(line_) +
                        "the file is still being written (it grew while it was read): its last line has no line end yet");
    }

    std::vector<HeadLine> readHead() {
        std::vector<HeadLine> head;
        std::size_t rowsSinceText = 0;
        while (rowsSinceText < HeadRows && next()) {
            HeadLine& line = head.emplace_back();
            line.line = recordLine_;
            line.offset = recordOffset_;
            bool anyNumber = false;
            for (std::size_t k = 0; k < record_.cells.size(); ++k) {
                pollEveryBlock(k);
                const std::string_view cell = record_.cells[k];
                bool outOfRange = false;
                const bool number = parseNumber(cell, dialect_.decimal, &outOfRange) || outOfRange;
                line.cells.emplace_back(cell);
                line.numbers.push_back(number ? 1 : 0);
                anyNumber = anyNumber || number;
            }
            rowsSinceText = anyNumber ? rowsSinceText + 1 : 0;
        }
        return head;
    }

    // With the size of the input known, room for the rows it may hold, from the
    // bytes per row of the head (and a quarter more): columns that never
    // move. Room never filled costs no memory, only addresses.
    void reserveRows(const std::vector<HeadLine>& head) {
        const std::size_t first = head[layout_.firstRow].offset;
        const std::size_t rows = head.size() - layout_.firstRow;
        if (expectedBytes_ <= in_.offset() || in_.offset() <= first) return;
        const double perRow = static_cast<double>(in_.offset() - first) / static_cast<double>(rows);
        const double more = static_cast<double>(expectedBytes_ - in_.offset()) / perRow;
        const std::size_t room = rows + static_cast<std::size_t>(more * 1.25) + 1024;
        for (std::size_t k = 0; k < columns_.size(); ++k) {
            pollEveryBlock(k);
            columns_[k].reserve(room);
        }
    }

    void addRow(const std::vector<std::string_view>& cells, std::size_t line) {
        if (cells.size() > layout_.width)
            throw FileError(at(line) + std::to_string(cells.size()) + " cells, but the rows of samples have " +
                            std::to_string(layout_.width));
        for (std::size_t k = 0; k < layout_.sampleColumns.size(); ++k) {
            pollEveryBlock(k);
            const std::size_t c = layout_.sampleColumns[k];
            const std::string_view cell = c < cells.size() ? cells[c] : std::string_view();
            const std::optional<double> value = parseNumber(cell, dialect_.decimal);
            if (!value) throw FileError(cellFault(name_, line, c, layout_.names[c], cell, dialect_.decimal));
            columns_[k].push(*value);
        }
    }

    bool isBlank(char c) const { return c == ' ' || c == '\r' || (c == '\t' && dialect_.delimiter != '\t'); }

    // The common row at p, ended by a line end before `end`: unquoted cells,
    // each sample a plain finite number, no more cells than the rows of
    // samples. Returns where the next row begins, or nullptr for any other
    // row, which is then split in full (and its faults reported).
    const char* plainRow(const char* p, const char* end) {
        const bool blanks = dialect_.delimiter == ' ';
        const char delimiter = dialect_.delimiter;
        const fast_float::parse_options format(fast_float::chars_format::general, dialect_.decimal);
        const auto lineEnd = [](char c) { return c == '\n'; };
        std::size_t k = 0;
        for (std::size_t c = 0; c < layout_.width; ++c) {
            pollEveryBlock(c);
            while (p < end && isBlank(*p)) ++p;
            if (p == end || *p == '"' || (c == 0 && (*p == '#' || (*p == ';' && delimiter != ';')))) return nullptr;
            if (k < layout_.sampleColumns.size() && layout_.sampleColumns[k] == c) {
                double value = 0;
                const auto [after, error] = fast_float::from_chars_advanced(p, end, value, format);
                if (error != std::errc() || std::isinf(value)) return nullptr;
                rowValues_[k++] = value;
                p = after;
                if (blanks && p < end && !isBlank(*p) && !lineEnd(*p)) return nullptr;
                while (p < end && isBlank(*p)) ++p;
            } else if (blanks) {
                while (p < end && !isBlank(*p) && !lineEnd(*p) && *p != '"') ++p;
                while (p < end && isBlank(*p)) ++p;
                if (p < end && lineEnd(*p)) break;
                continue;
            } else {
                while (p < end && *p != delimiter && !lineEnd(*p) && *p != '"') ++p;
            }
            if (p == end) return nullptr;
            if (lineEnd(*p)) break;
            if (blanks) continue;
            if (*p != delimiter) return nullptr;
            ++p;
        }
        // Only trailing delimiters and blanks may follow, up to the line end.
        for (; p < end && !lineEnd(*p); ++p)
            if (*p != delimiter && !isBlank(*p)) return nullptr;
        if (p == end || k < layout_.sampleColumns.size()) return nullptr;
        for (std::size_t j = 0; j < k; ++j) columns_[j].push(rowValues_[j]);
        return p + 1;
    }

    ColumnsFile result(std::size_t firstLine) {
        ColumnsFile file;
        file.source = name_;
        file.firstLine = static_cast<std::int64_t>(firstLine);
        const std::size_t count = layout_.sampleColumns.size();
        file.names.reserve(count);
        file.units.reserve(count);
        file.positions.reserve(count);
        file.columns.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            pollEveryBlock(k);
            const std::size_t c = layout_.sampleColumns[k];
            file.names.push_back(std::move(layout_.names[c]));
            file.units.push_back(std::move(layout_.units[c]));
            file.positions.push_back(static_cast<std::int64_t>(c));
            file.columns.push_back(columns_[k].take());
        }
        settleTimeBase(stated_, options_.rawValues, file);
        return file;
    }

    Input in_;
    const std::string& name_;
    const ColumnsOptions& options_;
    Dialect dialect_;
    Layout layout_;
    Record record_;
    std::size_t line_ = 1;        // the line the next record begins on
    std::size_t recordLine_ = 0;  // the line the current record began on
    std::size_t recordOffset_ = 0;
    std::size_t expectedBytes_;
    const GrowthCheck& stillWritten_;
    std::vector<ColumnBuilder> columns_;
    std::vector<double> rowValues_;
    bool inHead_ = false;  // comments are read for a time base while the head is
    StatedTimeBase stated_;
};

}  // namespace

ColumnsFile readText(const ByteSource& source, std::string head, const std::string& name,
                     const ColumnsOptions& options, std::size_t expectedBytes, const GrowthCheck& stillWritten) {
    return TextReader(source, std::move(head), name, options, expectedBytes, stillWritten).read();
}

}  // namespace quillet::columns
