// readColumns on bytes in memory and on a stream that arrives in pieces of
// any size: the same columns wherever the pieces end (inside a number, a
// quoted cell, a CRLF), in the head and in the rows read after it, and on
// one line of many numbers; audio from memory; the half-written last line
// of a growing file refused; an interrupt request ends a long read, the
// work on a long line and a wait for bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <random>
#include <string>
#include <thread>

#include "quillet/call.h"
#include "quillet/columns_file.h"
#include "readers/columns_internal.h"
#include "quillet/options.h"
#include "runtime/interrupt_poll.h"

namespace quillet {
namespace {

// A scope-like export with every feature the reader knows, `rows` rows long.
std::string exportText(std::size_t rows, std::vector<double>& t, std::vector<double>& x) {
    std::string text = "\xEF\xBB\xBF# exported\r\n\"Record Length\",\"" + std::to_string(rows) +
                       "\"\r\n\r\n\"Time, s\",\"Volt \"\"A\"\"\",\r\ns,V,\r\n";
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-5, 5);
    char cell[64];
    for (std::size_t k = 0; k < rows; ++k) {
        t.push_back(static_cast<double>(k) * 1e-6);
        x.push_back(value(random));
        std::snprintf(cell, sizeof cell, "%.17g", t.back());
        text += cell;
        text += k % 97 == 0 ? ", " : ",";
        std::snprintf(cell, sizeof cell, "%.17g", x.back());
        text += k % 89 == 0 ? "\"" + std::string(cell) + "\"" : std::string(cell);
        text += k % 5 == 0 ? ",\r\n" : "\n";
        if (k % 1013 == 0) text += "; a comment among the rows\n\n";
    }
    return text;
}

// Reads `text` arriving in pieces of 1 to `longest` bytes.
ColumnsFile readInPieces(const std::string& text, std::size_t longest, const ColumnsOptions& options = {}) {
    std::mt19937 random(11);
    std::size_t at = 0;
    const columns::ByteSource pieces = [&](char* into, std::size_t size) {
        std::size_t n = std::min({size, text.size() - at, std::size_t{1} + random() % longest});
        std::memcpy(into, text.data() + at, n);
        at += n;
        return n;
    };
    return columns::readText(pieces, std::string(), "pieces", options, 0);
}

void expectColumns(const ColumnsFile& file, const std::vector<double>& t, const std::vector<double>& x) {
    ASSERT_EQ(file.columns.size(), 2u);
    EXPECT_EQ(file.names, (std::vector<std::string>{"Time, s", "Volt \"A\""}));
    EXPECT_EQ(file.units, (std::vector<std::string>{"s", "V"}));
    EXPECT_EQ(file.firstLine, 6);
    ASSERT_EQ(file.columns[0].size(), t.size());
    EXPECT_EQ(0, std::memcmp(file.columns[0].data(), t.data(), t.size() * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(file.columns[1].data(), x.data(), x.size() * sizeof(double)));
}

TEST(ColumnsFileTest, PiecesOfAnySizeGiveTheSameColumns) {
    std::vector<double> t, x;
    const std::string text = exportText(3000, t, x);
    expectColumns(readColumns(text.data(), text.size(), "memory"), t, x);
    for (std::size_t longest : {1u, 2u, 7u, 64u, 4096u}) expectColumns(readInPieces(text, longest), t, x);
}

TEST(ColumnsFileTest, ColumnsLongerThanTheBuffersAndTheFirstBlocks) {
    std::vector<double> t, x;
    const std::string text = exportText(150000, t, x);  // about 6 MiB, many read buffers and blocks
    ASSERT_GT(text.size(), 4 * columns::ReadChunk);
    expectColumns(readColumns(text.data(), text.size(), "memory"), t, x);
    expectColumns(readInPieces(text, 3 * columns::ReadChunk), t, x);
}

// Rows after the head in every dialect, with settings cells beside the
// samples in the first rows and empty cells there after them.
TEST(ColumnsFileTest, EveryDialectAfterTheHead) {
    struct Dialect {
        const char* delimiter;
        char decimal;
    };
    for (const Dialect d : {Dialect{",", '.'}, Dialect{";", ','}, Dialect{"\t", '.'}, Dialect{"  ", ','}}) {
        const bool blanks = std::string(d.delimiter) == "  ";
        std::vector<double> x;
        // Blanks hold no empty cells: there the rows are the samples alone.
        std::string text = blanks ? std::string("0  1\n")
                                  : std::string("Record Length") + d.delimiter + "2000" + d.delimiter + "0" +
                                        d.delimiter + "1\n";
        x.push_back(1);
        char cell[64];
        for (int k = 1; k < 2000; ++k) {
            x.push_back(std::ldexp(static_cast<double>(k * 7919 % 2003) - 1000.5, k % 41 - 20));
            std::snprintf(cell, sizeof cell, "%.17g", x.back());
            std::string number(cell);
            if (d.decimal == ',') std::replace(number.begin(), number.end(), '.', ',');
            if (!blanks) text += std::string(d.delimiter) + d.delimiter;
            text += std::to_string(k) + d.delimiter + number + (k % 3 == 0 ? "\r\n" : "\n");
        }
        const ColumnsFile file = readColumns(text.data(), text.size(), "dialect");
        ASSERT_EQ(file.columns.size(), 2u) << d.delimiter;
        EXPECT_EQ(file.positions, blanks ? (std::vector<std::int64_t>{0, 1}) : (std::vector<std::int64_t>{2, 3}));
        ASSERT_EQ(file.columns[1].size(), x.size());
        EXPECT_EQ(0, std::memcmp(file.columns[1].data(), x.data(), x.size() * sizeof(double))) << d.delimiter;
        EXPECT_EQ(readInPieces(text, 5).columns, file.columns);
    }
}

// One line of `count` numbers (longer than a read), `delimiter` between
// them, after `before`; `values` gets them.
std::string wideLine(std::size_t count, const std::string& delimiter, char decimal, const std::string& before,
                     std::vector<double>& values) {
    std::string text = before;
    char cell[64];
    for (std::size_t k = 0; k < count; ++k) {
        values.push_back(std::ldexp(static_cast<double>(k * 7919 % 100003) - 50000.5, static_cast<int>(k % 61) - 30));
        std::snprintf(cell, sizeof cell, "%.17g", values.back());
        std::string number(cell);
        if (decimal == ',') std::replace(number.begin(), number.end(), '.', ',');
        text += (k == 0 ? "" : delimiter) + number;
    }
    return text;
}

// A line of many numbers is split once, whatever its length and however its
// bytes arrive: the whole line, in memory and in pieces of a few bytes.
TEST(ColumnsFileTest, OneWideLineReadsAsOneRowOfColumns) {
    constexpr std::size_t Count = 150000;  // over 2 MiB
    struct Case {
        const char* name;
        std::string delimiter;
        char decimal;
        std::string before;  // lines before the numbers
        std::string after;   // the line end, or none
        std::int64_t skipRows;
        std::int64_t firstLine;
    };
    std::string names;
    for (std::size_t k = 0; k < Count; ++k) names += (k == 0 ? "\"c\nk\"" : ",c") + std::to_string(k);
    const std::vector<Case> cases = {
        {"commas", ",", '.', "", "\n", 0, 1},
        {"no line end", ",", '.', "", "", 0, 1},
        {"semicolons, decimal commas, CRLF", ";", ',', "", "\r\n", 0, 1},
        {"tabs", "\t", '.', "", "\n", 0, 1},
        {"blanks", "   ", '.', "", "\n", 0, 1},
        {"names with a quoted line end", ",", '.', names + "\n", "\n", 0, 3},
        {"a long line skipped", ",", '.', names + "\n", "\n", 2, 3},
    };
    for (const Case& c : cases) {
        std::vector<double> values;
        const std::string text = wideLine(Count, c.delimiter, c.decimal, c.before, values) + c.after;
        ASSERT_GT(text.size(), 2 * columns::ReadChunk);
        ColumnsOptions options;
        options.skipRows = c.skipRows;
        const ColumnsFile file = readColumns(text.data(), text.size(), "wide", options);
        ASSERT_EQ(file.columns.size(), Count) << c.name;
        EXPECT_EQ(file.firstLine, c.firstLine) << c.name;
        std::vector<double> row;
        for (const ResultArray<double>& column : file.columns) {
            ASSERT_EQ(column.size(), 1u) << c.name;
            row.push_back(column[0]);
        }
        EXPECT_EQ(0, std::memcmp(row.data(), values.data(), Count * sizeof(double))) << c.name;
        const bool named = c.before == names + "\n" && c.skipRows == 0;
        EXPECT_EQ(file.names.front(), named ? "c\nk0" : "") << c.name;
        EXPECT_EQ(file.names.back(), named ? "c" + std::to_string(Count - 1) : "") << c.name;
        EXPECT_EQ(readInPieces(text, 5, options).columns, file.columns) << c.name;
    }
}

TEST(ColumnsFileTest, FaultsNameTheSourceAndLine) {
    const std::string text = "t,x\n0,1\n1,oops\n";
    try {
        readColumns(text.data(), text.size(), "bench.csv");
        FAIL() << "read a faulty file";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "bench.csv:3: column 2 (x): 'oops' is not a number");
        EXPECT_EQ(error.systemError(), 0);
    }
    try {
        readColumns("/no/such/dir/f.csv");
        FAIL() << "opened a missing file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.systemError(), ENOENT);
    }
}

void put16(std::string& out, std::uint16_t v) { out.append({static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}); }
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

TEST(ColumnsFileTest, AudioFromMemory) {
    const std::vector<std::int16_t> frames = {0, 16384, -32768, 8192, 16384, 0};  // 3 frames, 2 channels
    std::string wav = "RIFF";
    put32(wav, static_cast<std::uint32_t>(36 + frames.size() * 2));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 2);
    put32(wav, 4000);
    put32(wav, 4000 * 4);
    put16(wav, 4);
    put16(wav, 16);
    wav += "data";
    put32(wav, static_cast<std::uint32_t>(frames.size() * 2));
    for (std::int16_t v : frames) put16(wav, static_cast<std::uint16_t>(v));
    const ColumnsFile file = readColumns(wav.data(), wav.size(), "tone");
    EXPECT_EQ(file.sampleRate, 4000);
    EXPECT_EQ(file.names, (std::vector<std::string>{"time", "channel_0", "channel_1"}));
    EXPECT_EQ(file.columns[0], (std::vector<double>{0, 1.0 / 4000, 2.0 / 4000}));
    EXPECT_EQ(file.columns[1], (std::vector<double>{0, -1, 0.5}));
    EXPECT_EQ(file.columns[2], (std::vector<double>{0.5, 0.25, 0}));
    ColumnsOptions second;
    second.channel = 1;
    EXPECT_EQ(readColumns(wav.data(), wav.size(), "tone", second).columns[1], file.columns[2]);
    // Its time column left empty: the time base counts the frames it stands for.
    ColumnsOptions implied;
    implied.impliedTime = true;
    const ColumnsFile unbuilt = readColumns(wav.data(), wav.size(), "tone", implied);
    EXPECT_TRUE(unbuilt.columns[0].empty());
    EXPECT_EQ(impliedInstants(unbuilt.timeBase, unbuilt.timeBase.frames), file.columns[0]);
    // Cut short inside its header: refused, not read past its end.
    EXPECT_THROW(readColumns(wav.data(), 30, "cut"), FileError);
}

TEST(ColumnsFileTest, OptionsAreCheckedByName) {
    const std::string text = "1\n2\n";
    const auto keyOf = [&](ColumnsOptions options) {
        try {
            readColumns(text.data(), text.size(), "m", options);
        } catch (const OptionError& error) {
            return error.key();
        }
        return std::string("accepted");
    };
    EXPECT_EQ(keyOf({std::optional<char>('x'), {}, 0, {}}), "delimiter");
    EXPECT_EQ(keyOf({{}, std::optional<char>(';'), 0, {}}), "decimal");
    EXPECT_EQ(keyOf({{}, {}, -1, {}}), "skip_rows");
    EXPECT_EQ(keyOf({{}, {}, 0, std::optional<std::int64_t>(0)}), "channel");
    EXPECT_EQ(keyOf({std::optional<char>('\t'), std::optional<char>(','), 1, {}}), "accepted");
}

TEST(ColumnsFileTest, AnInterruptRequestEndsALongRead) {
    std::vector<double> t, x;
    const std::string text = exportText(100000, t, x);
    InterruptRequest request;
    InterruptScope scope(request);
    request.request();
    try {
        readColumns(text.data(), text.size(), "memory");
        FAIL() << "the read ran to its end";
    } catch (const Error& error) {
        EXPECT_TRUE(error.interrupted());
    }
}

// A file another process is still writing: when it has grown by the time
// its end is read, its last line without a line end is refused as half
// written; a file that has not grown, or whose last line ends, is read as
// it is. The test's source appends to the file as the reader meets its end.
TEST(ColumnsFileTest, AHalfWrittenLastLineOfAGrowingFileIsRefused) {
    std::string rows = "t,x\n";
    for (int k = 0; k < 2000; ++k) rows += std::to_string(k) + ",30\n";  // more rows than the head's
    struct Case {
        const char* name;
        std::string text;
        bool grows;
        std::string fault;  // empty: read
        std::size_t rows;
    };
    const std::string stillWritten =
        ": the file is still being written (it grew while it was read): its last line has no line end yet";
    const std::vector<Case> cases = {
        {"short, grown", "t,x\n0,1\n1,3", true, "growing.csv:3" + stillWritten, 0},
        {"long, grown", rows + "2000,3", true, "growing.csv:2002" + stillWritten, 0},
        {"half a row, grown", rows + "20", true, "growing.csv:2002" + stillWritten, 0},
        {"not grown", rows + "2000,3", false, "", 2001},
        {"grown, its last line ended", rows, true, "", 2000},
        {"grown, half a comment", rows + "# saved", true, "", 2000},
    };
    const std::string path = testing::TempDir() + "growing.csv";
    for (const Case& c : cases) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(c.text.data(), 1, c.text.size(), file), c.text.size());
        ASSERT_EQ(std::fclose(file), 0);
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const columns::GrowthCheck growth = columns::growthSinceNow(fd);
        const columns::ByteSource appendingAtTheEnd = [&](char* into, std::size_t size) {
            const ssize_t n = ::read(fd, into, size);
            if (n == 0 && c.grows) {
                const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND);
                EXPECT_EQ(::write(writer, "0", 1), 1);
                ::close(writer);
            }
            return static_cast<std::size_t>(std::max<ssize_t>(n, 0));
        };
        try {
            const ColumnsFile read =
                columns::readText(appendingAtTheEnd, std::string(), "growing.csv", ColumnsOptions{}, 0, growth);
            EXPECT_EQ(c.fault, "") << c.name;
            EXPECT_EQ(read.columns[1].size(), c.rows) << c.name;
            EXPECT_EQ(read.columns[1][c.rows - 1], c.rows == 2001 ? 3 : 30) << c.name;
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), c.fault) << c.name;
        }
        ::close(fd);
    }
    std::remove(path.c_str());
}

// The request made as the input ends: the work on the bytes read, a line
// of many cells split, parsed and stored, polls it.
TEST(ColumnsFileTest, AnInterruptRequestEndsTheWorkOnALongLine) {
    constexpr std::size_t Count = 4 * PollBlock;
    std::string names;
    for (std::size_t k = 0; k < Count; ++k) names += (k == 0 ? "c" : ",c") + std::to_string(k);
    struct Case {
        const char* name;
        std::string delimiter;
        std::string before;  // a line of names, or none
        std::string after;   // the line end, or none
        int rows;
    };
    const std::vector<Case> cases = {
        {"one line", ",", "", "\n", 1},
        {"no line end", ",", "", "", 1},
        {"blanks", " ", "", "\n", 1},
        {"names, then rows", ",", names + "\n", "\n", 2},
    };
    for (const Case& c : cases) {
        std::vector<double> values;
        std::string text = c.before;
        for (int row = 0; row < c.rows; ++row) text += wideLine(Count, c.delimiter, '.', "", values) + c.after;
        InterruptRequest request;
        InterruptScope scope(request);
        std::size_t at = 0;
        const columns::ByteSource lastByteThenInterrupt = [&](char* into, std::size_t size) {
            const std::size_t n = std::min(size, text.size() - at);
            std::memcpy(into, text.data() + at, n);
            at += n;
            if (n == 0) request.request();
            return n;
        };
        try {
            columns::readText(lastByteThenInterrupt, std::string(), "wide", ColumnsOptions{}, 0);
            ADD_FAILURE() << c.name << ": the read ran to its end";
        } catch (const Error& error) {
            EXPECT_TRUE(error.interrupted()) << c.name;
        }
    }
}

// Waiting for bytes that do not come (a pipe whose writer has written
// nothing yet), the reader polls the request: a request made ends the wait.
TEST(ColumnsFileTest, AnInterruptRequestEndsAWaitForBytes) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Should the wait not end, the writer's end is closed at last and the read ends.
    std::promise<void> ended;
    std::atomic<bool> closedWaiting{false};
    std::thread closer([&, done = ended.get_future()] {
        closedWaiting = done.wait_for(std::chrono::seconds(20)) == std::future_status::timeout;
        ::close(ends[1]);
    });
    InterruptRequest request;
    InterruptScope scope(request);
    request.request();
    try {
        readColumns("/dev/fd/" + std::to_string(ends[0]));
        ADD_FAILURE() << "the read ran to its end";
    } catch (const Error& error) {
        EXPECT_TRUE(error.interrupted());
    }
    EXPECT_FALSE(closedWaiting) << "the wait ended only when the pipe was closed";
    ended.set_value();
    closer.join();
    ::close(ends[0]);
}

}  // namespace
}  // namespace quillet
