// The parts of readColumns: a source of bytes, a column that grows without
// copying what it holds, the text reader and the audio reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quillet/error.h"
#include "quillet/columns_file.h"
#include "quillet/result_array.h"
#include "runtime/interrupt_poll.h"

namespace quillet::columns {

// Fills up to `size` bytes at `into` and returns how many; 0 at the end.
using ByteSource = std::function<std::size_t(char* into, std::size_t size)>;

// Bytes per read, and the blocks the interrupt request is polled between.
constexpr std::size_t ReadChunk = std::size_t{1} << 20;

// In a loop over the cells of a line, which may hold millions: polls the
// interrupt request (throwIfInterrupted) once every PollBlock cells, as the
// measurements poll theirs.
inline void pollEveryBlock(std::size_t cell) {
    constexpr std::size_t block = PollBlock;
    if (cell % block == block - 1) throwIfInterrupted("readColumns");
}

// A column read a value at a time, in a mapping of its own that grows in
// place: when it must move, the system moves its pages (mremap), so what it
// holds is never copied, and `take` hands the mapping over as it is. From
// 4 MiB on it lies on 2 MiB boundaries in whole 2 MiB pages, held in large
// pages (quillet/large_pages.h). Room never written costs no memory.
class ColumnBuilder {
public:
    ColumnBuilder() = default;
    ColumnBuilder(ColumnBuilder&& other) noexcept;
    ColumnBuilder& operator=(ColumnBuilder&&) = delete;
    ~ColumnBuilder();

    void push(double value) {
        if (size_ == room_) grow(size_ + 1);
        values_[size_++] = value;
    }
    std::size_t size() const { return size_; }
    // Room for at least `count` values, in one mapping.
    void reserve(std::size_t count) {
        if (count > room_) grow(count);
    }
    // Room for `count` more values, to be written there and then added by
    // `added(n)`, n <= count.
    double* spare(std::size_t count) {
        reserve(size_ + count);
        return values_ + size_;
    }
    void added(std::size_t count) { size_ += count; }
    // The values, handed over; the builder is empty afterwards.
    ResultArray<double> take();

private:
    // Room for `count` values: the next size of a doubling growth, at least.
    void grow(std::size_t count);
    double* values_ = nullptr;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
};

// True when the input is a file that another process is still writing.
using GrowthCheck = std::function<bool()>;

// Text tables: `head` holds bytes already taken from `source` (the bytes
// that told text from audio), read before it; `expectedBytes` is the size of
// the whole input when known (0 otherwise). When the input ends in a line of
// cells without its line end, `stillWritten` (when given) is asked, and
// true refuses that line as half written (FileError).
ColumnsFile readText(const ByteSource& source, std::string head, const std::string& name,
                     const ColumnsOptions& options, std::size_t expectedBytes,
                     const GrowthCheck& stillWritten = {});

// For a regular file open as `fd`: true once it is larger than it is now
// (it grew since), as a file another process appends to. Always false for
// a pipe or a terminal.
GrowthCheck growthSinceNow(int fd);

// Audio files: from a regular file open as `fd` (at any position; it stays
// open), or from bytes in memory.
ColumnsFile readAudioFile(int fd, const std::string& path, const ColumnsOptions& options);
ColumnsFile readAudioMemory(const char* data, std::size_t size, const std::string& name,
                            const ColumnsOptions& options);

// Reads up to `size` bytes at `offset` into `into` and returns how many.
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* into, std::size_t size)>;

// The chunks of a WAV (RIFF, RIFX, RF64) or AIFF file of `fileSize` bytes:
// refuses (FileError) a WAV whose LIST chunks do not lie inside the file, or
// whose parts do not lie inside their LIST, and gives the frames its header
// states; nothing for other files and for a header that states no count.
std::optional<std::uint64_t> walkAudioChunks(const ReadAt& readAt, std::uint64_t fileSize, const std::string& name);

// True when the first bytes are those of a WAV (RIFF, RIFX, RF64), AIFF
// (FORM) or FLAC file.
bool looksLikeAudio(const char* data, std::size_t size);
constexpr std::size_t AudioMagicBytes = 12;

}  // namespace quillet::columns
