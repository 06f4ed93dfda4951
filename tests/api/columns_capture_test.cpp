// readColumns on binary captures in memory (the path the fuzz target and
// standard input take): a .npy told by its magic, a raw dump only when its
// format is given, what only a raw dump takes refused without one, and an
// interrupt request ending the conversion of a long record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "quillet/call.h"
#include "quillet/columns_file.h"
#include "quillet/options.h"

namespace quillet {
namespace {

// A version 1 .npy of `descr` and `shape` ("(3,)"), then `data`.
std::string npy(const std::string& descr, const std::string& shape, const std::string& data, bool fortran = false) {
    std::string header = "{'descr': '" + descr + "', 'fortran_order': " + (fortran ? "True" : "False") +
                         ", 'shape': " + shape + ", }";
    while ((10 + header.size() + 1) % 64 != 0) header += ' ';
    // The + 1 in the loop condition left room for this newline, so the 10 leading bytes and the
    // header together end on a multiple of 64.
    header += '\n';
    // Counts padding and newline but not the 10 bytes before the header: with "<i2" and "(3, 2)"
    // that is 128 - 10 = 118.
    const auto length = static_cast<std::uint16_t>(header.size());
    // The explicit length 8 keeps the zero byte of the version, where a C string would end.
    std::string out("\x93NUMPY\x01\x00", 8);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    return out + header + data;
}

// The cast to unsigned makes the shift work on the plain bit pattern: -2 becomes FE FF.
std::string bytesOf(const std::vector<std::int16_t>& values) {
    std::string out(values.size() * 2, '\0');
    for (std::size_t k = 0; k < values.size(); ++k) {
        const auto bits = static_cast<std::uint16_t>(values[k]);
        out[2 * k] = static_cast<char>(bits & 0xFF);  // little endian
        out[2 * k + 1] = static_cast<char>(bits >> 8);
    }
    return out;
}

TEST(ColumnsCaptureTest, AnNpyInMemoryIsToldByItsMagic) {
    const std::string file = npy("<i2", "(3, 2)", bytesOf({1, -2, 3, -4, 5, -6}));
    const ColumnsFile read = readColumns(file.data(), file.size(), "memory");
    ASSERT_EQ(read.columns.size(), 2U);
    // In row order the file holds the pairs (1, -2), (3, -4), (5, -6), and each column takes one
    // member of every pair.
    EXPECT_EQ(read.columns[0], (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(read.columns[1], (std::vector<double>{-2, -4, -6}));
    const std::string fortran = npy("<i2", "(3, 2)", bytesOf({1, -2, 3, -4, 5, -6}), true);
    // The same bytes in column order: the first three values fill column 0, the rest column 1.
    EXPECT_EQ(readColumns(fortran.data(), fortran.size(), "memory").columns[1], (std::vector<double>{-4, 5, -6}));
}

TEST(ColumnsCaptureTest, ARawDumpIsReadAsItsOptionsDescribeIt) {
    // After the two header bytes come 00 01, 02 00, FF FF, 04 00, written little endian but read
    // big endian as 1, 512, -1, 1024. Of the two interleaved channels, number 1, counted from 0,
    // holds 512 and 1024.
    const std::string dump = "HD" + bytesOf({256, 2, -1, 4});
    ColumnsOptions options;
    options.format = "int16";
    options.endian = "big";
    options.headerBytes = 2;
    options.interleaved = 2;
    options.scale = 0.5;
    options.offset = 1;
    options.channel = 1;
    options.rate = 4;
    const ColumnsFile read = readColumns(dump.data(), dump.size(), "memory", options);
    EXPECT_EQ(read.names, (std::vector<std::string>{"time", ""}));
    // The time column is formed from the rate, not read from the dump, so its position is -1.
    EXPECT_EQ(read.positions, (std::vector<std::int64_t>{-1, 1}));
    EXPECT_EQ(read.sampleRate, 4);
    EXPECT_EQ(read.columns[0], (std::vector<double>{0, 0.25}));
    // Big endian: 02 00 is 512, 04 00 is 1024.
    EXPECT_EQ(read.columns[1], (std::vector<double>{512 * 0.5 + 1, 1024 * 0.5 + 1}));
}

// impliedTime leaves the time column empty and counts the instants it stands
// for; those, formed from the time base, are the column's bit for bit,
// whether a rate (k / rate, not k * (1 / rate)) or an interval is stated.
TEST(ColumnsCaptureTest, AnImpliedTimeColumnGivesTheInstantsTheColumnHolds) {
    std::vector<std::int16_t> codes(1000, 7);
    const std::string dump = bytesOf(codes);
    // Rates and intervals whose rounding shows: 49 / 49 is exactly 1, while 49 * (1 / 49) falls
    // just short of it.
    const struct {
        std::optional<double> rate, dt;
    } cases[] = {{3.0, std::nullopt}, {49.0, std::nullopt}, {std::nullopt, 0.1}, {std::nullopt, 1e-9}};
    for (const auto& c : cases) {
        ColumnsOptions options;
        options.format = "int16";
        options.rate = c.rate;
        options.dt = c.dt;
        // Both reads share their options except impliedTime, so a difference can come from nothing
        // else.
        const ColumnsFile built = readColumns(dump.data(), dump.size(), "memory", options);
        options.impliedTime = true;
        const ColumnsFile implied = readColumns(dump.data(), dump.size(), "memory", options);
        EXPECT_FALSE(built.timeBase.implied);
        ASSERT_TRUE(implied.timeBase.implied);
        EXPECT_EQ(implied.timeBase.column, 0);
        EXPECT_TRUE(implied.columns[0].empty());
        EXPECT_EQ(implied.columns[1], built.columns[1]);
        const ResultArray<double> instants = impliedInstants(implied.timeBase, implied.timeBase.frames);
        // The loop below indexes both arrays, so their sizes must be settled first.
        ASSERT_EQ(instants.size(), codes.size());
        ASSERT_EQ(built.columns[0].size(), codes.size());
        for (std::size_t k = 0; k < codes.size(); ++k) {
            const double expected = c.rate ? static_cast<double>(k) / *c.rate : static_cast<double>(k) * *c.dt;
            // Compares bytes, so even a last-digit difference fails.
            ASSERT_EQ(std::memcmp(&expected, &built.columns[0][k], sizeof(double)), 0) << "sample " << k;
            ASSERT_EQ(std::memcmp(&expected, &instants[k], sizeof(double)), 0) << "sample " << k;
            ASSERT_EQ(instantAt(implied.timeBase, k), expected) << "sample " << k;
        }
    }
}

TEST(ColumnsCaptureTest, WhatOnlyARawDumpTakesIsRefusedWithoutItsFormat) {
    // A well-formed file of zero rows is enough, since the options are what is being tested.
    const std::string file = npy("<f8", "(0,)", "");
    const auto keyOf = [&](const ColumnsOptions& options) {
        try {
            readColumns(file.data(), file.size(), "memory", options);
        } catch (const OptionError& error) {
            return error.key();
        }
        return std::string("accepted");
    };
    ColumnsOptions endian, scale, interleaved, both;
    endian.endian = "little";
    scale.scale = 2;
    interleaved.interleaved = 1;
    // Rate and interval both state the sample spacing; given together, the refusal names rate.
    both.dt = 1;
    both.rate = 1;
    EXPECT_EQ(keyOf(endian), "endian");
    EXPECT_EQ(keyOf(scale), "scale");
    EXPECT_EQ(keyOf(interleaved), "interleaved");
    EXPECT_EQ(keyOf(both), "rate");
    // Default options pass on the same file, which shows that the refusals above come from the
    // options and not from the empty record.
    EXPECT_EQ(keyOf({}), "accepted");
}

TEST(ColumnsCaptureTest, AnInterruptRequestEndsTheConversionOfALongRecord) {
    // 8 MiB make 4,194,304 samples, a record long enough for the request to be noticed during
    // conversion.
    const std::string dump(std::size_t{8} << 20, '\x01');
    ColumnsOptions options;
    options.format = "int16";
    InterruptRequest request;
    // Declared after the request, so it is destroyed before it.
    InterruptScope scope(request);
    // Raised before reading starts, which makes the outcome independent of timing and needs no
    // second thread.
    request.request();
    try {
        readColumns(dump.data(), dump.size(), "memory", options);
        FAIL() << "the conversion ran to its end";
    } catch (const Error& error) {
        // Tells the interrupt apart from other failures reported as Error.
        EXPECT_TRUE(error.interrupted());
    }
}

}  // namespace
}  // namespace quillet
