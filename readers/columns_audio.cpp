// Audio files through libsndfile: frames read a block at a time and parted
// into one column per channel, with the time of each frame in seconds.
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "quillet/error.h"
#include "readers/columns_internal.h"
#include "quillet/options.h"

namespace quillet::columns {
namespace {

struct Memory {
    const char* data;
    sf_count_t size;
    sf_count_t at;
};

sf_count_t memoryLength(void* memory) { return static_cast<Memory*>(memory)->size; }

sf_count_t memorySeek(sf_count_t offset, int whence, void* memory) {
    Memory& m = *static_cast<Memory*>(memory);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.at : m.size;
    m.at = std::clamp<sf_count_t>(base + offset, 0, m.size);
    return m.at;
}

sf_count_t memoryRead(void* into, sf_count_t count, void* memory) {
    Memory& m = *static_cast<Memory*>(memory);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, m.size - m.at);
    if (n > 0) std::memcpy(into, m.data + m.at, static_cast<std::size_t>(n));
    m.at += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memoryTell(void* memory) { return static_cast<Memory*>(memory)->at; }

struct SoundFile {
    SNDFILE* file;
    ~SoundFile() {
        if (file != nullptr) sf_close(file);
    }
};

// The library's words for the error of `file`, without its "Error : ".
std::string libraryError(SNDFILE* file) {
    std::string text = sf_strerror(file);
    const std::string prefix = "Error : ";
    if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// A file that holds `read` frames of the `stated` its header says, or whose
// audio failed to decode after them (`failure`, the library's words): an
// error, or with allowTruncated a warning in `out`.
void refuseOrWarnTruncated(std::uint64_t read, std::uint64_t stated, const std::string& failure,
                           const std::string& name, const ColumnsOptions& options, ColumnsFile& out) {
    const std::string why = failure.empty() ? "" : " (" + failure + ")";
    if (options.allowTruncated) {
        out.warnings.push_back(name + ": " + std::to_string(read) + " of the " + std::to_string(stated) +
                               " frames the header says were read; " +
                               (failure.empty() ? "the file holds no more" : "the audio fails to decode after them" + why));
        return;
    }
    throw FileError(name + ": the header says " + std::to_string(stated) + " frames but " +
                        (failure.empty() ? "the file holds " : "the audio fails to decode after ") +
                        std::to_string(read) + why,
                    0, "allow_truncated");
}

// A column holds at most as many samples as a host array: a file with more
// frames is refused before they are read.
void refuseTooManyFrames(std::uint64_t frames, const std::string& name) {
    constexpr std::uint64_t most = std::numeric_limits<std::int32_t>::max();
    if (frames > most)
        throw FileError(name + ": " + std::to_string(frames) + " frames, more than the " + std::to_string(most) +
                        " samples a column holds");
}

// The bits of an integer-coded sample; 0 for floats and companded codes.
int integerBits(const SF_INFO& info) {
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return 8;
        case SF_FORMAT_PCM_16: return 16;
        case SF_FORMAT_PCM_24: return 24;
        case SF_FORMAT_PCM_32: return 32;
        default: return 0;
    }
}

// The frames of `file`, whose encoded audio takes `bytes` bytes and whose
// header states `stated` frames (WAV, AIFF; the library's count for others):
// a column per channel, or the one chosen, after the time of each frame.
ColumnsFile readFrames(SNDFILE* file, const SF_INFO& info, std::optional<std::uint64_t> stated, std::uint64_t bytes,
                       const std::string& name, const ColumnsOptions& options) {
    if (info.channels < 1 || info.samplerate < 1) throw FileError(name + ": an audio file without channels or rate");
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    if (options.channel && *options.channel >= info.channels)
        throw OptionError("channel", "be a channel of " + name + ", from 0 to " + std::to_string(channels - 1) +
                                         ", not " + std::to_string(*options.channel));
    std::vector<ColumnBuilder> columns(options.channel ? 1 : channels);
    // Room for the frames the header gives, at most one per byte and
    // channel (a header may claim any count); more grow as they come.
    const std::uint64_t claimed = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
    const std::uint64_t room = std::min(claimed, bytes / channels);
    // The frames the file can hold; fewer are a truncation, told after the read.
    refuseTooManyFrames(room, name);
    for (ColumnBuilder& column : columns) column.reserve(static_cast<std::size_t>(room));
    // A block of at most 65536 frames and 4 MiB, whatever the header claims:
    // a file of a few bytes may say 1024 channels, and the memory then
    // grows only with the frames that are there. One channel is read
    // straight into its column.
    constexpr std::size_t BlockValues = std::size_t{1} << 19;
    const std::size_t blockFrames = std::clamp<std::size_t>(BlockValues / channels, 1, std::size_t{1} << 16);
    const bool direct = channels == 1;
    const std::unique_ptr<double[]> block(direct ? nullptr : new double[blockFrames * channels]);
    // The library clears its error at the next read: it is taken at each.
    std::string failure;
    for (;;) {
        throwIfInterrupted("readColumns");
        double* into = direct ? columns[0].spare(blockFrames) : block.get();
        const sf_count_t read = sf_readf_double(file, into, static_cast<sf_count_t>(blockFrames));
        const std::size_t frames = read > 0 ? static_cast<std::size_t>(read) : 0;
        refuseTooManyFrames(columns[0].size() + frames, name);
        if (direct) {
            columns[0].added(frames);
        } else {
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const std::size_t channel = options.channel ? static_cast<std::size_t>(*options.channel) : c;
                double* column = columns[c].spare(frames);
                for (std::size_t f = 0; f < frames; ++f) column[f] = block[f * channels + channel];
                columns[c].added(frames);
            }
        }
        if (sf_error(file) != SF_ERR_NO_ERROR) failure = libraryError(file);
        if (frames == 0 || !failure.empty()) break;
    }

    ColumnsFile out;
    // The header's count: the chunks' (WAV, AIFF), else the library's
    // (FLAC's STREAMINFO; SF_COUNT_MAX for a stream of unknown length).
    const std::uint64_t header = std::max(stated.value_or(0), info.frames < SF_COUNT_MAX ? claimed : 0);
    if (!failure.empty() || columns[0].size() < header) {
        refuseOrWarnTruncated(columns[0].size(), header, failure, name, options, out);
    } else if (columns[0].size() == 0) {
        // A header that states no frames, as a text file without a data line.
        throw FileError(name + ": an audio file without frames");
    }
    out.source = name;
    out.sampleRate = info.samplerate;
    out.timeBase.interval = 1.0 / out.sampleRate;
    out.timeBase.column = 0;
    out.timeBase.columnUnit = "s";
    out.timeBase.rate = out.sampleRate;
    out.timeBase.implied = options.impliedTime;
    if (options.impliedTime) out.timeBase.frames = columns[0].size();
    out.sampleBits = integerBits(info);
    out.names.push_back("time");
    out.units.push_back("s");
    out.positions.push_back(-1);
    out.columns.push_back(options.impliedTime ? ResultArray<double>()
                                              : impliedInstants(out.timeBase, columns[0].size()));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::int64_t channel = options.channel ? *options.channel : static_cast<std::int64_t>(c);
        out.names.push_back("channel_" + std::to_string(channel));
        out.units.push_back("");
        out.positions.push_back(channel);
        out.columns.push_back(columns[c].take());
    }
    return out;
}

}  // namespace

ColumnsFile readAudioFile(int fd, const std::string& path, const ColumnsOptions& options) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        throw FileError(path + ": cannot read: " + std::strerror(errno), errno);
    const ReadAt readAt = [fd](std::uint64_t offset, char* into, std::size_t size) {
        const ssize_t n = ::pread(fd, into, size, static_cast<off_t>(offset));
        return n > 0 ? static_cast<std::size_t>(n) : std::size_t{0};
    };
    const auto stated = walkAudioChunks(readAt, static_cast<std::uint64_t>(status.st_size), path);
    SF_INFO info{};
    SoundFile sound{sf_open_fd(fd, SFM_READ, &info, SF_FALSE)};
    if (sound.file == nullptr) throw FileError(path + ": cannot read as audio: " + sf_strerror(nullptr));
    return readFrames(sound.file, info, stated, static_cast<std::uint64_t>(status.st_size), path, options);
}

ColumnsFile readAudioMemory(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options) {
    const ReadAt readAt = [data, size](std::uint64_t offset, char* into, std::size_t count) {
        if (offset >= size) return std::size_t{0};
        const std::size_t n = std::min<std::size_t>(count, size - offset);
        std::memcpy(into, data + offset, n);
        return n;
    };
    const auto stated = walkAudioChunks(readAt, size, name);
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    Memory memory{data, static_cast<sf_count_t>(size), 0};
    SF_INFO info{};
    SoundFile sound{sf_open_virtual(&io, SFM_READ, &info, &memory)};
    if (sound.file == nullptr) throw FileError(name + ": cannot read as audio: " + sf_strerror(nullptr));
    return readFrames(sound.file, info, stated, size, name, options);
}

}  // namespace quillet::columns
