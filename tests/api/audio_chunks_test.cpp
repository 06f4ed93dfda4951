// The LIST chunks of a WAV file are checked before the audio library reads
// it: a fuzzed file whose LIST parts have sizes that wrap the library's byte
// count made it loop without end. Well-formed LIST chunks, before or after
// the samples, read as before; from memory and from a file alike. The walk
// over the chunks polls the interrupt request. A data chunk without samples
// is refused as a text file without a data line is.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "api/audio_file.h"
#include "quillet/call.h"
#include "quillet/columns_file.h"
#include "readers/columns_internal.h"
#include "runtime/interrupt_poll.h"

namespace quillet {
namespace {

void put(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string chunk(const std::string& id, const std::string& body) {
    std::string out = id;
    put(out, static_cast<std::uint32_t>(body.size()));
    return out + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string chunkClaiming(const std::string& id, std::uint32_t size, const std::string& body) {
    std::string out = id;
    put(out, size);
    return out + body;
}

std::string wav(const std::string& chunks) {
    std::string out = "RIFF";
    put(out, static_cast<std::uint32_t>(4 + chunks.size()));
    return out + "WAVE" + chunks;
}

// Mono 16-bit PCM at 8 kHz, samples 1 and 2.
const std::string format = chunk("fmt ", std::string("\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00", 16));
const std::string samples = chunk("data", std::string("\x01\x00\x02\x00", 4));
const std::string info = chunk("LIST", "INFO" + chunk("INAM", "take") + chunk("ICMT", "odd"));

// The fuzzed file, shortened: a LIST of 0xffffffff bytes whose parts claim
// 0xff000000 bytes each, in a RIFF chunk that claims more than the file.
std::string wrappingList() {
    std::string body = std::string("\x00\x00\x00\xff", 4);
    for (int i = 0; i < 11; ++i) body += std::string(4, '\xff') + std::string("\x00\x00\x00\xff", 4);
    std::string file = "RIFF";
    put(file, 0x84);
    return file + "WAVE" + chunkClaiming("LIST", 0xffffffffu, body + "\xdf\xff\xff\xff");
}

using test::readFromFile;

TEST(AudioChunksTest, WellFormedListChunksRead) {
    for (const std::string& file : {wav(info + format + samples), wav(format + samples + info)})
        for (const ColumnsFile& read : {readColumns(file.data(), file.size(), "take"), readFromFile(file)}) {
            ASSERT_EQ(read.columns.size(), 2u);
            EXPECT_EQ(read.columns[1], (std::vector<double>{1 / 32768.0, 2 / 32768.0}));
        }
}

TEST(AudioChunksTest, ListChunksThatDoNotFitAreRefused) {
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"the fuzzed file", wrappingList()},
        {"a LIST past the end of the file", wav(format + samples + chunkClaiming("LIST", 64, "INFO"))},
        {"a part past the end of its LIST",
         wav(chunk("LIST", "INFO" + chunkClaiming("INAM", 0xff000000u, "take")) + format + samples)},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(readColumns(c.file.data(), c.file.size(), "take"), FileError) << c.what;
        try {
            readFromFile(c.file);
            ADD_FAILURE() << c.what << ": read";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find("a malformed audio file: a"), std::string::npos) << error.what();
        }
    }
}

TEST(AudioChunksTest, AFileWithoutFramesIsRefusedNamingIt) {
    const std::string file = wav(format + chunk("data", ""));
    for (const auto& read : {std::function<ColumnsFile()>([&] { return readColumns(file.data(), file.size(), "take"); }),
                             std::function<ColumnsFile()>([&] { return readFromFile(file); })}) {
        try {
            read();
            ADD_FAILURE() << "read";
        } catch (const FileError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(": an audio file without frames"), std::string::npos) << message;
            EXPECT_TRUE(message.rfind("take: ", 0) == 0 || message.rfind("/tmp/quillet-audio-", 0) == 0) << message;
        }
    }
}

// Many empty chunks (8 zero bytes each), after the samples or as the parts
// of a LIST: a request made as the walk reads past the samples ends it.
TEST(AudioChunksTest, AnInterruptRequestEndsTheWalkOverManyChunks) {
    const std::string empty(8 * 4 * PollBlock, '\0');
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"chunks after the samples", wav(format + samples) + empty},
        {"parts of a LIST", wav(format + samples + chunk("LIST", "INFO" + empty))},
    };
    for (const auto& c : cases) {
        const std::size_t samplesEnd = wav(format + samples).size();
        InterruptRequest request;
        InterruptScope scope(request);
        const columns::ReadAt readAt = [&](std::uint64_t offset, char* into, std::size_t size) {
            if (offset >= samplesEnd) request.request();
            const std::size_t n = offset < c.file.size() ? std::min<std::size_t>(size, c.file.size() - offset) : 0;
            std::memcpy(into, c.file.data() + offset, n);
            return n;
        };
        try {
            columns::walkAudioChunks(readAt, c.file.size(), "take");
            ADD_FAILURE() << c.what << ": the walk ran to its end";
        } catch (const Error& error) {
            EXPECT_TRUE(error.interrupted()) << c.what;
        }
    }
}

}  // namespace
}  // namespace quillet
