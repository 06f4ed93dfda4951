/*
 * Turns a file, standard input or a block of memory into columns: it checks the option values,
 * tells audio, binary captures and text apart by the first bytes, and hands the input to the
 * matching reader. Both entry points decide in the same order, audio, then binary, then text, and
 * a given format skips the detection. On a stream the bytes looked at are already consumed, so
 * they travel on to the reader unless the file is read again through its descriptor. Options that
 * do not suit the kind found are refused only then. The number parser here also serves the scoring
 * of text dialects.
 */
#include "quillet/columns_file.h"

#include <fast_float/fast_float.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "quillet/error.h"
#include "readers/columns_binary_internal.h"
#include "readers/columns_internal.h"
#include "quillet/options.h"

namespace quillet {
namespace {

using columns::ByteSource;

// Written as a negated "greater than" so that NaN, for which every comparison is false, is refused
// along with zero, negatives and infinities. An option that was not given passes.
void requirePositive(const std::string& key, const std::optional<double>& value) {
    if (value && !(*value > 0 && std::isfinite(*value)))
        throw OptionError(key, "be a positive number, not " + numberText(*value));
}

void requireFinite(const std::string& key, const std::optional<double>& value) {
    if (value && !std::isfinite(*value)) throw OptionError(key, "be a finite number, not " + numberText(*value));
}

// An empty format means that none was given, so it is not looked up as a sample type.
void checkBinaryOptions(const ColumnsOptions& options) {
    if (!options.format.empty() && !columns::sampleTypeNamed(options.format))
        throw OptionError("format", "be int8, uint8, int16, uint16, int32, float32 or float64, not '" + options.format + "'");
    if (options.endian && *options.endian != "little" && *options.endian != "big")
        throw OptionError("endian", "be little or big, not '" + *options.endian + "'");
    if (options.headerBytes && *options.headerBytes < 0)
        throw OptionError("header_bytes", "be at least 0, not " + std::to_string(*options.headerBytes));
    if (options.interleaved && *options.interleaved < 1)
        throw OptionError("interleaved", "be at least 1, not " + std::to_string(*options.interleaved));
    requireFinite("scale", options.scale);
    requireFinite("offset", options.offset);
    requirePositive("dt", options.dt);
    requirePositive("rate", options.rate);
    // Refused even when the two agree, such as dt 0.001 with rate 1000, so that no reader has to
    // choose between them.
    if (options.dt && options.rate)
        throw OptionError("rate", "be left out when dt is given (they state the same)");
    // What only a raw dump's description needs, given without one.
    const std::pair<const char*, bool> rawOnly[] = {
        {"endian", options.endian.has_value()}, {"header_bytes", options.headerBytes.has_value()},
        {"scale", options.scale.has_value()},   {"offset", options.offset.has_value()},
        {"interleaved", options.interleaved.has_value()},
    };
    // dt and rate are not in this table, because a binary capture recognised by its first bytes
    // may be given them without a format.
    for (const auto& [key, given] : rawOnly)
        if (given && options.format.empty())
            throw OptionError(key, "describe a raw sample dump, which is read only when its format is given");
}

// A regular file's bytes, mapped read-only for as long as this lives.
class MappedFile {
public:
    // A length of zero returns early because mmap refuses it; data_ then stays null and the
    // destructor has nothing to unmap. When mapping fails the constructor throws, so the
    // destructor does not run and never sees MAP_FAILED.
    MappedFile(int fd, std::size_t size, const std::string& name) : size_(size) {
        if (size_ == 0) return;
        void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) throw FileError(name + ": cannot map: " + std::strerror(errno), errno);
        ::madvise(mapped, size_, MADV_SEQUENTIAL);
        data_ = static_cast<const char*>(mapped);
    }
    // The object owns its mapping: a copy would unmap the same pages a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
    }
    // An empty file yields a valid pointer to no bytes rather than null, so callers can form
    // ranges from it.
    const char* data() const { return data_ != nullptr ? data_ : ""; }
    std::size_t size() const { return size_; }

private:
    const char* data_ = nullptr;
    std::size_t size_;
};

void checkOptions(const ColumnsOptions& options) {
    if (options.delimiter && std::string_view(",;\t ").find(*options.delimiter) == std::string_view::npos)
        throw OptionError("delimiter", "be one of ',', ';', a tab or ' ' (blanks)");
    if (options.decimal && *options.decimal != '.' && *options.decimal != ',')
        throw OptionError("decimal", "be '.' or ','");
    if (options.skipRows < 0)
        throw OptionError("skip_rows", "be at least 0, not " + std::to_string(options.skipRows));
    if (options.channel && *options.channel < 0)
        throw OptionError("channel", "be at least 0, not " + std::to_string(*options.channel));
    checkBinaryOptions(options);
}

// dt and rate, for a file that is no binary capture.
void refuseTimeBase(const ColumnsOptions& options, const std::string& why) {
    if (options.dt) throw OptionError("dt", "be given for " + why);
    if (options.rate) throw OptionError("rate", "be given for " + why);
}

// Called once the input is known to be neither audio nor binary. Refusing these options tells the
// caller that they would have no effect on text.
void refuseCaptureOptionsForText(const ColumnsOptions& options, const std::string& name) {
    if (options.channel)
        throw OptionError("channel", "be given for audio files and binary captures only, and " + name + " is text");
    if (!options.dataset.empty()) throw OptionError("dataset", "be given for HDF5 files only, and " + name + " is text");
    refuseTimeBase(options, "binary captures only, and " + name + " is text");
}

// How long a read waits for bytes (a pipe, a terminal) before it polls the
// interrupt request again.
constexpr int WaitMilliseconds = 50;

// Reads from a file descriptor, retrying when a signal interrupts the read;
// while no bytes come, the interrupt request is polled.
std::size_t readFrom(int fd, char* into, std::size_t size, const std::string& name) {
    // Returns as soon as some bytes are there, so the count may be less than asked for; 0 means
    // the end of the input. Only a timeout or an interrupted poll goes round again. Any other
    // outcome, a hang-up or a poll error included, falls through to read, which reports the end or
    // the error itself.
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int waited = ::poll(&ready, 1, WaitMilliseconds);
        if (waited == 0 || (waited < 0 && errno == EINTR)) {
            throwIfInterrupted("readColumns");
            continue;
        }
        const ssize_t n = ::read(fd, into, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw FileError(name + ": read error: " + std::strerror(errno), errno);
        throwIfInterrupted("readColumns");
    }
}

// The first bytes of a stream, enough to tell audio from text.
std::string firstBytes(int fd, const std::string& name) {
    std::string head(columns::AudioMagicBytes, '\0');
    std::size_t have = 0;
    // One read is not enough: a pipe may deliver a few bytes at a time, and a short head could
    // hide the form name that starts at byte 8. Input that ends early leaves a head shorter than
    // AudioMagicBytes.
    while (have < head.size()) {
        const std::size_t n = readFrom(fd, head.data() + have, head.size() - have, name);
        if (n == 0) break;
        have += n;
    }
    head.resize(have);
    return head;
}

// The bytes of the whole input when it is a regular file (standard input
// too, when redirected from one): those left after the read position, and
// the `alreadyRead` before it. 0 for a pipe or a terminal.
std::size_t bytesLeft(int fd, std::size_t alreadyRead) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    // The position counts what was consumed before, by this process or by an earlier reader of the
    // same descriptor. For a file of 1000 bytes entered at 100 with 12 read since, the position is
    // 112, and 888 + 12 gives 900.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || status.st_size < at) return 0;
    return static_cast<std::size_t>(status.st_size - at) + alreadyRead;
}

// An empty path marks standard input. The growth check is made before the first read, so that
// bytes appended while the file is being read count as growth.
ColumnsFile readStream(int fd, const std::string& name, const std::string& path, const ColumnsOptions& options) {
    // Standard input keeps its last line as it comes, line end or not.
    const columns::GrowthCheck stillWritten = path.empty() ? columns::GrowthCheck() : columns::growthSinceNow(fd);
    std::string head = firstBytes(fd, name);
    const bool audio = options.format.empty() && columns::looksLikeAudio(head.data(), head.size());
    // A given format leaves the kind empty, so a raw dump whose first samples happen to look like
    // a known signature is still read as raw.
    const std::string kind = options.format.empty() ? columns::binaryKindOf(head.data(), head.size()) : "";
    const bool binary = !options.format.empty() || !kind.empty();
    if (audio) refuseTimeBase(options, "binary captures only, and " + name + " is an audio file, which states its rate");
    // A kind read nowhere is refused from its first bytes: the rest of a
    // device or a pipe (/dev/zero) may never end.
    if (!audio && !kind.empty() && kind[0] == '!') return columns::readBinary(head.data(), head.size(), name, options);
    if (audio || binary) {
        struct stat status {};
        const bool regular = !path.empty() && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        if (regular && audio) return columns::readAudioFile(fd, path, options);
        if (regular) {
            // The mapping starts at byte 0 whatever the read position is, so the head already read
            // is not lost. It is unmapped when this block is left, after readBinary has returned.
            const MappedFile mapped(fd, static_cast<std::size_t>(status.st_size), name);
            return columns::readBinary(mapped.data(), mapped.size(), name, options, true);
        }
        // Standard input or a pipe: the whole stream in memory, then read.
        std::string all = std::move(head);
        // Each pass adds room for a whole chunk and then cuts it back to what arrived: with 64
        // bytes held and 100 read, the size ends at 164. The last pass reads 0 and so removes its
        // unused room.
        for (;;) {
            const std::size_t at = all.size();
            all.resize(at + columns::ReadChunk);
            const std::size_t n = readFrom(fd, all.data() + at, columns::ReadChunk, name);
            all.resize(at + n);
            if (n == 0) break;
        }
        return audio ? columns::readAudioMemory(all.data(), all.size(), name, options)
                     : columns::readBinary(all.data(), all.size(), name, options);
    }
    refuseCaptureOptionsForText(options, name);
    // Must follow the reading of the head, whose length is added back to what lies after the read
    // position.
    const std::size_t expected = bytesLeft(fd, head.size());
    return columns::readText([&](char* into, std::size_t size) { return readFrom(fd, into, size, name); },
                             std::move(head), name, options, expected, stillWritten);
}

}  // namespace

FileError::FileError(const std::string& message, int systemError, std::string allowedBy)
    : std::runtime_error(message), systemError_(systemError), allowedBy_(std::move(allowedBy)) {}

// Gives nothing both for text that is no number and for one too large for a double; only
// outOfRange tells them apart, and scoreOf counts the second as a number. With a decimal mark of
// ',', "+1,5" gives 1.5. "1e999" gives nothing and sets the flag, while "inf" has no digits and is
// returned as an infinity.
std::optional<double> parseNumber(std::string_view text, char decimalMark, bool* outOfRange) {
    // Cleared first, so a flag reused from an earlier call does not keep its old value on the
    // early returns.
    if (outOfRange != nullptr) *outOfRange = false;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    // A leading '+' is not the parser's; a second sign after it stays an error.
    if (text.size() > 1 && text.front() == '+' && text[1] != '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const fast_float::parse_options format(fast_float::chars_format::general, decimalMark);
    const auto [end, error] = fast_float::from_chars_advanced(text.data(), text.data() + text.size(), value, format);
    // The whole text must be consumed. With ',' as the decimal mark, "1.5" stops after the 1 and
    // is no number, which is how findDialect can tell the two marks apart.
    if (end != text.data() + text.size()) return std::nullopt;
    // Digits that overflow read as an infinity: beyond the range of a double.
    if (error == std::errc::result_out_of_range ||
        (std::isinf(value) && text.find_first_of("0123456789") != std::string_view::npos)) {
        if (outOfRange != nullptr) *outOfRange = true;
        return std::nullopt;
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

// The path "-" means standard input; a file of that name can be reached as "./-".
ColumnsFile readColumns(const std::string& path, const ColumnsOptions& options) {
    checkOptions(options);
    if (path == "-") {
#ifdef F_SETPIPE_SZ
        // A pipe of 1 MiB: the writer and the reader take turns sixteen times less often.
        struct stat status {};
        if (::fstat(STDIN_FILENO, &status) == 0 && S_ISFIFO(status.st_mode))
            ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, static_cast<int>(columns::ReadChunk));
#endif
        return readStream(STDIN_FILENO, "-", "", options);
    }
    int fd = -1;
    // Opening a FIFO waits for its writer; a signal (Ctrl-C) ends the wait.
    while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) throwIfInterrupted("readColumns");
    if (fd < 0) throw FileError(path + ": cannot open: " + std::strerror(errno), errno);
    // Declared only after the open succeeded, so it closes a valid descriptor, on a normal return
    // and when the reader throws.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    return readStream(fd, path, path, options);
}

ColumnsFile readColumns(const char* data, std::size_t size, const std::string& source, const ColumnsOptions& options) {
    checkOptions(options);
    if (options.format.empty() && columns::looksLikeAudio(data, size)) {
        refuseTimeBase(options, "binary captures only, and " + source + " is an audio file, which states its rate");
        return columns::readAudioMemory(data, size, source, options);
    }
    if (!options.format.empty() || !columns::binaryKindOf(data, size).empty())
        return columns::readBinary(data, size, source, options);
    refuseCaptureOptionsForText(options, source);
    std::size_t at = 0;
    // Plays the part of readFrom for memory: each call continues at the offset the last one left,
    // and 0 marks the end. The test before memcpy matters because data may be null when size is 0.
    const ByteSource memory = [&](char* into, std::size_t count) {
        const std::size_t n = std::min(count, size - at);
        if (n > 0) std::memcpy(into, data + at, n);
        at += n;
        return n;
    };
    return columns::readText(memory, std::string(), source, options, size);
}

namespace columns {

// The function returned keeps the descriptor's number and does not own it, so it must be called
// while the descriptor is still open. The size is copied now: 500 bytes at this point and 520
// later is growth, while an equal or smaller size, or a failed fstat, is not.
GrowthCheck growthSinceNow(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return [] { return false; };
    return [fd, size = status.st_size] {
        struct stat now {};
        return ::fstat(fd, &now) == 0 && now.st_size > size;
    };
}

bool looksLikeAudio(const char* data, std::size_t size) {
    const std::string_view head(data, std::min(size, AudioMagicBytes));
    if (head.substr(0, 4) == "fLaC") return true;
    // The FLAC mark needs 4 bytes, but the container formats need 12: their name, a length that is
    // passed over, and the form at byte 8. A RIFF file of another form, such as "AVI ", is
    // therefore not audio.
    if (head.size() < 12) return false;
    const std::string_view first = head.substr(0, 4), form = head.substr(8, 4);
    if ((first == "RIFF" || first == "RIFX" || first == "RF64") && form == "WAVE") return true;
    return first == "FORM" && (form == "AIFF" || form == "AIFC");
}

}  // namespace columns
}  // namespace quillet
