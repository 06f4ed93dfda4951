// Audio files that hold fewer frames than their headers state (cut short as
// a copy or a download stops), or whose audio fails to decode part-way, are
// refused with both counts; allowTruncated reads the frames there are and
// says so in `warnings`. The files are made by libsndfile, then cut. Whole
// files tell their sample coding: the bits of integer codes, 0 for floats.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/audio_file.h"
#include "quillet/columns_file.h"

namespace quillet {
namespace {

constexpr int Frames = 4800;

// A file that libsndfile writes into memory.
struct Written {
    std::string bytes;
    sf_count_t at = 0;
};

sf_count_t writtenLength(void* file) { return static_cast<sf_count_t>(static_cast<Written*>(file)->bytes.size()); }
sf_count_t writtenSeek(sf_count_t offset, int whence, void* file) {
    Written& w = *static_cast<Written*>(file);
    w.at = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? w.at : static_cast<sf_count_t>(w.bytes.size())) + offset;
    return w.at;
}
sf_count_t writtenRead(void* into, sf_count_t count, void* file) {
    Written& w = *static_cast<Written*>(file);
    const sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(w.bytes.size()) - w.at, 0, count);
    std::memcpy(into, w.bytes.data() + w.at, static_cast<size_t>(n));
    w.at += n;
    return n;
}
sf_count_t writtenWrite(const void* from, sf_count_t count, void* file) {
    Written& w = *static_cast<Written*>(file);
    const size_t end = static_cast<size_t>(w.at + count);
    if (w.bytes.size() < end) w.bytes.resize(end);
    std::memcpy(w.bytes.data() + w.at, from, static_cast<size_t>(count));
    w.at += count;
    return count;
}
sf_count_t writtenTell(void* file) { return static_cast<Written*>(file)->at; }

// Frames of noise at 8 kHz in `format` (libsndfile's major and minor type),
// which FLAC cannot shrink to a few bytes.
std::string encoded(int format, int channels) {
    SF_VIRTUAL_IO io{writtenLength, writtenSeek, writtenRead, writtenWrite, writtenTell};
    Written file;
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = channels;
    info.format = format;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
    std::vector<double> samples(static_cast<size_t>(Frames * channels));
    std::uint32_t state = 1;
    for (double& s : samples) s = ((state = state * 1664525u + 1013904223u) >> 8) / double(1 << 24) - 0.5;
    EXPECT_EQ(sf_writef_double(sound, samples.data(), Frames), Frames);
    sf_close(sound);
    return file.bytes;
}

enum class Damage { CutTo1000Bytes, CutInHalf, Garbage200Bytes };

// `whole` cut short, or with 200 bytes of noise in the middle (as long as before).
std::string damaged(std::string whole, Damage damage) {
    if (damage == Damage::CutTo1000Bytes) whole.resize(1000);
    if (damage == Damage::CutInHalf) whole.resize(whole.size() / 2);
    if (damage == Damage::Garbage200Bytes)
        for (size_t k = 0; k < 200; ++k) whole[whole.size() / 2 + k] = static_cast<char>(k * 37 + 11);
    return whole;
}

const int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

const struct Case {
    const char* what;
    int format;
    int channels;
    Damage damage;
} cases[] = {
    {"a WAV cut to 1000 bytes", Wav16, 1, Damage::CutTo1000Bytes},
    {"a stereo WAV cut in half", Wav16, 2, Damage::CutInHalf},
    {"a float WAV (with a fact chunk) cut in half", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, Damage::CutInHalf},
    {"an IMA ADPCM WAV (frames in the fact chunk)", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, Damage::CutInHalf},
    {"an RF64 cut in half", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, Damage::CutInHalf},
    {"an AIFF cut to 1000 bytes", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, Damage::CutTo1000Bytes},
    {"a stereo AIFF cut in half", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, Damage::CutInHalf},
    {"a FLAC cut in half", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, Damage::CutInHalf},
    {"a FLAC with 200 bytes of garbage inside", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, Damage::Garbage200Bytes},
};

// The message of the FileError that reading `file` by default raises.
std::string refusal(const std::string& file, const std::string& what) {
    try {
        readColumns(file.data(), file.size(), "take");
        ADD_FAILURE() << what << ": read";
    } catch (const FileError& error) {
        EXPECT_EQ(error.allowedBy(), "allow_truncated") << what;
        EXPECT_EQ(error.systemError(), 0) << what;
        return error.what();
    }
    return "";
}

TEST(AudioTruncatedTest, AFileCutShortIsRefusedWithBothCounts) {
    ColumnsOptions allowed;
    allowed.allowTruncated = true;
    for (const Case& c : cases) {
        const std::string whole = encoded(c.format, c.channels);
        const ColumnsFile all = readColumns(whole.data(), whole.size(), "take");
        EXPECT_TRUE(all.warnings.empty()) << c.what;
        const std::string stated = std::to_string(all.columns[1].size());

        const std::string file = damaged(whole, c.damage);
        const ColumnsFile read = readColumns(file.data(), file.size(), "take", allowed);
        const std::string frames = std::to_string(read.columns[1].size());
        EXPECT_LT(read.columns[1].size(), all.columns[1].size()) << c.what;
        const std::string message = refusal(file, c.what);
        EXPECT_EQ(message.rfind("take: the header says " + stated + " frames but ", 0), 0u) << message;
        const bool cut = message.find("the file holds " + frames) != std::string::npos;
        EXPECT_TRUE(cut || message.find("fails to decode after " + frames + " (") != std::string::npos) << message;
        ASSERT_EQ(read.warnings.size(), 1u) << c.what;
        EXPECT_EQ(read.warnings[0].rfind("take: " + frames + " of the " + stated + " frames the header says were read; ", 0),
                  0u)
            << read.warnings[0];
        // A file on disk is read from its descriptor: the same rule.
        EXPECT_THROW(test::readFromFile(file), FileError) << c.what;
        EXPECT_EQ(test::readFromFile(file, allowed).columns[1], read.columns[1]) << c.what;
    }
}

TEST(AudioTruncatedTest, AWavCutShortHoldsTheFramesOfItsBytes) {
    const std::string file = damaged(encoded(Wav16, 1), Damage::CutTo1000Bytes);
    EXPECT_EQ(refusal(file, "cut"), "take: the header says 4800 frames but the file holds 478");  // (1000 - 44) / 2
}

// The library counts a frame's bytes from the channels and the sample size,
// not from the block size the header gives: so does the header's count.
TEST(AudioTruncatedTest, AWholeWavWithAWrongBlockSizeReadsWithoutWarning) {
    std::string file = encoded(Wav16, 2);
    ASSERT_EQ(file.substr(12, 4), "fmt ");
    file[32] = 2;  // the block of a stereo 16-bit frame is 4 bytes
    const ColumnsFile read = readColumns(file.data(), file.size(), "take");
    EXPECT_EQ(read.columns[1].size(), static_cast<size_t>(Frames));
    EXPECT_TRUE(read.warnings.empty());
}

struct Coding {
    int format;
    int bits;
} codings[] = {
    {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16},  {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24},
    {SF_FORMAT_WAV | SF_FORMAT_PCM_32, 32},  {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8},
    {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24}, {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16},
    {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0},    {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 0},
    {SF_FORMAT_WAV | SF_FORMAT_ULAW, 0},
};

TEST(AudioTruncatedTest, AWholeFileTellsTheBitsOfItsIntegerCodes) {
    for (const Coding& c : codings) {
        EXPECT_EQ(test::readFromFile(encoded(c.format, 1)).sampleBits, c.bits) << std::hex << c.format;
    }
}

}  // namespace
}  // namespace quillet
