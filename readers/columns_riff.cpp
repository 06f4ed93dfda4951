// The chunks of a WAV (RIFF, RIFX, RF64) or AIFF (FORM) file, walked before
// the audio library opens it, for two things the library does not give.
//
// The LIST chunks of a WAV: the library loops without end on a LIST whose
// sub-chunk sizes wrap its count of bytes read (a fuzzed file of 116 bytes),
// so a LIST must lie inside the file and each of its sub-chunks inside the
// LIST. Other chunks are the library's to judge; the walk stops at one that
// runs past the end (a data chunk cut short is still read).
//
// The frames the header states: the library counts the frames a file cut
// short still holds, and the header's own count tells that some are missing.
//
// A file may hold any number of chunks (2 GB of zeros after a data chunk are
// 268 million empty ones): the walks poll the interrupt request as they go.
#include <cstdint>
#include <optional>

#include "readers/columns_internal.h"

namespace quillet::columns {
namespace {

struct ChunkHeader {
    std::string id;
    std::uint64_t size = 0;
};

// WAV format tags of one sample after the other (PCM, float, A-law, mu-law,
// extensible); the frames of others (ADPCM, GSM, ...) are counted by their
// fact chunk.
bool samplesOneByOne(std::uint64_t formatTag) {
    return formatTag == 1 || formatTag == 3 || formatTag == 6 || formatTag == 7 || formatTag == 0xFFFE;
}

class ChunkWalk {
public:
    ChunkWalk(const ReadAt& readAt, std::uint64_t fileSize, bool bigEndian, const std::string& name)
        : readAt_(readAt), fileSize_(fileSize), bigEndian_(bigEndian), name_(name) {}

    // Walks the chunks after the form type; `checkLists` for a WAV.
    std::optional<std::uint64_t> walk(bool checkLists) {
        std::uint64_t at = 12;
        ChunkHeader chunk;
        for (std::size_t walked = 0; header(at, fileSize_, chunk); ++walked) {
            pollEveryBlock(walked);
            const std::uint64_t end = at + 8 + chunk.size;
            note(chunk, at + 8);
            if (chunk.id == "LIST" && checkLists) {
                if (end > fileSize_) refuse("a LIST chunk runs past the end of the file");
                checkSubChunks(at + 12, end);
            } else if (end > fileSize_) {
                break;
            }
            at = end + (chunk.size & 1);
        }
        return statedFrames();
    }

private:
    // The chunk header at `at` when a whole one lies before `end`.
    bool header(std::uint64_t at, std::uint64_t end, ChunkHeader& chunk) const {
        if (at + 8 > end) return false;
        char bytes[8];
        if (readAt_(at, bytes, 8) != 8) return false;
        chunk.id.assign(bytes, 4);
        chunk.size = number(bytes + 4, 4);
        return true;
    }

    // The unsigned number of `count` bytes at `bytes`, in the file's order.
    std::uint64_t number(const char* bytes, int count) const {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[bigEndian_ ? i : count - 1 - i]);
            value = value << 8 | byte;
        }
        return value;
    }

    // The number of `count` bytes at `offset`, when the file holds them.
    std::optional<std::uint64_t> numberAt(std::uint64_t offset, int count) const {
        char bytes[8];
        if (readAt_(offset, bytes, static_cast<std::size_t>(count)) != static_cast<std::size_t>(count))
            return std::nullopt;
        return number(bytes, count);
    }

    // Takes what a chunk whose body begins at `body` says of the frames.
    void note(const ChunkHeader& chunk, std::uint64_t body) {
        if (chunk.id == "fmt " && chunk.size >= 16) {
            formatTag_ = numberAt(body, 2);
            channels_ = numberAt(body + 2, 2);
            bitsPerSample_ = numberAt(body + 14, 2);
        } else if (chunk.id == "fact" && chunk.size >= 4) {
            factFrames_ = numberAt(body, 4);
        } else if (chunk.id == "ds64" && chunk.size >= 24) {
            dataBytes64_ = numberAt(body + 8, 8);
            frames64_ = numberAt(body + 16, 8);
        } else if (chunk.id == "data") {
            dataBytes_ = chunk.size;
        } else if (chunk.id == "COMM" && chunk.size >= 6) {
            commFrames_ = numberAt(body + 2, 4);
        }
    }

    std::optional<std::uint64_t> statedFrames() const {
        if (commFrames_) return commFrames_;
        if (!formatTag_ || !dataBytes_) return std::nullopt;
        if (!samplesOneByOne(*formatTag_)) return frames64_ ? frames64_ : factFrames_;
        // RF64 states the data's size in ds64; a RIFF that says 0xffffffff
        // was written as a stream, of a size unknown.
        const std::optional<std::uint64_t> bytes = *dataBytes_ == 0xFFFFFFFFu ? dataBytes64_ : dataBytes_;
        // A frame's bytes as the library counts them, whatever the block
        // size the header gives.
        const std::uint64_t frameBytes = channels_.value_or(0) * ((bitsPerSample_.value_or(0) + 7) / 8);
        if (!bytes || frameBytes == 0) return std::nullopt;
        return *bytes / frameBytes;
    }

    void checkSubChunks(std::uint64_t at, std::uint64_t end) const {
        ChunkHeader sub;
        for (std::size_t walked = 0; header(at, end, sub); ++walked) {
            pollEveryBlock(walked);
            at += 8 + sub.size;
            if (at > end) refuse("a part of a LIST chunk runs past the chunk's end");
            at += sub.size & 1;
        }
    }

    [[noreturn]] void refuse(const std::string& why) const {
        throw FileError(name_ + ": a malformed audio file: " + why);
    }

    const ReadAt& readAt_;
    std::uint64_t fileSize_;
    bool bigEndian_;
    const std::string& name_;
    std::optional<std::uint64_t> formatTag_, channels_, bitsPerSample_, factFrames_, dataBytes_, dataBytes64_, frames64_,
        commFrames_;
};

}  // namespace

std::optional<std::uint64_t> walkAudioChunks(const ReadAt& readAt, std::uint64_t fileSize, const std::string& name) {
    char head[12];
    if (fileSize < 12 || readAt(0, head, 12) != 12) return std::nullopt;
    const std::string first(head, 4), form(head + 8, 4);
    if (first == "FORM" && (form == "AIFF" || form == "AIFC"))
        return ChunkWalk(readAt, fileSize, true, name).walk(false);
    if (first != "RIFF" && first != "RIFX" && first != "RF64") return std::nullopt;
    return ChunkWalk(readAt, fileSize, first == "RIFX", name).walk(true);
}

}  // namespace quillet::columns
