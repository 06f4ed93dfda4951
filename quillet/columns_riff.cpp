// The LIST chunks of a RIFF file, checked before the audio library opens it:
// the library loops without end on a LIST whose sub-chunk sizes wrap its
// count of bytes read (a fuzzed file of 116 bytes), so a LIST must lie inside
// the file and each of its sub-chunks inside the LIST. Other chunks are the
// library's to judge; the walk stops at one that runs past the end (a data
// chunk cut short is still read).
#include <cstdint>

#include "quillet/columns_internal.h"

namespace quillet::columns {
namespace {

struct ChunkHeader {
    std::string id;
    std::uint64_t size = 0;
};

class RiffWalk {
public:
    RiffWalk(const ReadAt& readAt, std::uint64_t fileSize, bool bigEndian, const std::string& name)
        : readAt_(readAt), fileSize_(fileSize), bigEndian_(bigEndian), name_(name) {}

    void checkLists() {
        std::uint64_t at = 12;
        ChunkHeader chunk;
        while (header(at, fileSize_, chunk)) {
            const std::uint64_t end = at + 8 + chunk.size;
            if (chunk.id == "LIST") {
                if (end > fileSize_) refuse("a LIST chunk runs past the end of the file");
                checkSubChunks(at + 12, end);
            } else if (end > fileSize_) {
                return;
            }
            at = end + (chunk.size & 1);
        }
    }

private:
    // The chunk header at `at` when a whole one lies before `end`.
    bool header(std::uint64_t at, std::uint64_t end, ChunkHeader& chunk) const {
        if (at + 8 > end) return false;
        unsigned char bytes[8];
        if (readAt_(at, reinterpret_cast<char*>(bytes), 8) != 8) return false;
        chunk.id.assign(reinterpret_cast<const char*>(bytes), 4);
        const unsigned char* s = bytes + 4;
        chunk.size = bigEndian_ ? (std::uint64_t{s[0]} << 24 | std::uint64_t{s[1]} << 16 | std::uint64_t{s[2]} << 8 | s[3])
                                : (std::uint64_t{s[3]} << 24 | std::uint64_t{s[2]} << 16 | std::uint64_t{s[1]} << 8 | s[0]);
        return true;
    }

    void checkSubChunks(std::uint64_t at, std::uint64_t end) const {
        ChunkHeader sub;
        while (header(at, end, sub)) {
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
};

}  // namespace

void checkRiffLists(const ReadAt& readAt, std::uint64_t fileSize, const std::string& name) {
    char head[4];
    if (fileSize < 12 || readAt(0, head, 4) != 4) return;
    const std::string first(head, 4);
    if (first != "RIFF" && first != "RIFX" && first != "RF64") return;
    RiffWalk(readAt, fileSize, first == "RIFX", name).checkLists();
}

}  // namespace quillet::columns
