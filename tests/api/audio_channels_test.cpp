// Audio of many channels: a WAV header may claim up to 1024 channels for a
// file of a few frames; every channel reads as its own column, and the read
// blocks are sized by the channels (a fuzzed 93-byte file of 129 channels
// asked for 64 MiB at once).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quillet/columns_file.h"

namespace quillet {
namespace {

void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 16-bit PCM WAV of `frames` frames of `channels` channels; sample (f, c) is f * 64 + c.
std::string wavOf(std::uint32_t channels, std::uint32_t frames) {
    const std::uint32_t dataBytes = channels * frames * 2;
    std::string wav = "RIFF";
    put(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2);
    put(wav, channels, 2);
    put(wav, 1000, 4);
    put(wav, 1000 * channels * 2, 4);
    put(wav, channels * 2, 2);
    put(wav, 16, 2);
    wav += "data";
    put(wav, dataBytes, 4);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (std::uint32_t c = 0; c < channels; ++c) put(wav, f * 64 + c, 2);
    return wav;
}

TEST(AudioChannelsTest, EveryChannelOfAWideFileIsAColumn) {
    for (std::uint32_t channels : {129u, 1024u}) {
        const std::string wav = wavOf(channels, 3);
        const ColumnsFile file = readColumns(wav.data(), wav.size(), "wide");
        ASSERT_EQ(file.columns.size(), channels + 1) << channels;
        for (std::uint32_t c : {0u, 1u, channels - 1}) {
            const ResultArray<double>& column = file.columns[c + 1];
            ASSERT_EQ(column.size(), 3u);
            for (std::uint32_t f = 0; f < 3; ++f) EXPECT_EQ(column[f], (f * 64.0 + c) / 32768.0) << channels << " " << c;
        }
    }
}

// The header says more frames than the data holds: refused with both
// counts, or with allowTruncated the frames that are there.
TEST(AudioChannelsTest, AShortDataChunkGivesTheFramesItHolds) {
    std::string wav = wavOf(129, 2);
    wav.resize(wav.size() - 129 * 2);  // the second frame cut off
    try {
        readColumns(wav.data(), wav.size(), "short");
        ADD_FAILURE() << "read a file cut short";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "short: the header says 2 frames but the file holds 1");
    }
    ColumnsOptions allowed;
    allowed.allowTruncated = true;
    const ColumnsFile file = readColumns(wav.data(), wav.size(), "short", allowed);
    ASSERT_EQ(file.columns.size(), 130u);
    EXPECT_EQ(file.columns[1].size(), 1u);
    EXPECT_EQ(file.warnings, std::vector<std::string>{"short: 1 of the 2 frames the header says were read; the file holds no more"});
}

}  // namespace
}  // namespace quillet
