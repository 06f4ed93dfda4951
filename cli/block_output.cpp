/*
 * Collects stream output in one fixed block and writes it to a descriptor when the block is full.
 * Characters arrive through `xsputn` or `overflow`, and both empty the block through `flushBlock`.
 * Neither `sync` nor destruction writes the last part block, so the owner must call `flushBlock`
 * at the end.
 */
#include "cli/block_output.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace quillet::cli {

void writeAll(int fd, const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as an I/O error, since retrying it could loop forever.
        if (n <= 0) throw WriteError(std::string("write error: ") + std::strerror(n < 0 ? errno : EIO));
        done += static_cast<std::size_t>(n);
    }
}

BlockOutput::BlockOutput(int fd) : fd_(fd), block_(BlockBytes) { setp(block_.data(), block_.data() + block_.size()); }

void BlockOutput::flushBlock() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    // Emptied first: after a failed write the rest is not tried again.
    setp(block_.data(), block_.data() + block_.size());
    writeAll(fd_, block_.data(), size);
}

void BlockOutput::discard() { setp(block_.data(), block_.data() + block_.size()); }

BlockOutput::int_type BlockOutput::overflow(int_type c) {
    flushBlock();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize BlockOutput::xsputn(const char* data, std::streamsize count) {
    for (std::streamsize done = 0; done < count;) {
        if (pptr() == epptr()) flushBlock();
        const std::streamsize room = epptr() - pptr();
        const std::streamsize n = std::min(room, count - done);
        std::memcpy(pptr(), data + done, static_cast<std::size_t>(n));
        // `pbump` takes an int; n is at most `BlockBytes`, 1 MiB, so the cast cannot overflow.
        pbump(static_cast<int>(n));
        done += n;
    }
    return count;
}

// A flush of std::cout does not write a part block: blocks stay whole.
int BlockOutput::sync() { return 0; }

}  // namespace quillet::cli
