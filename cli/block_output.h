// Standard output written in blocks as it is produced: a long table reaches
// a pipe while it is formatted and never lies whole in memory. A failed write
// (a full disk, a closed pipe) throws WriteError from the stream's output.
#pragma once

#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace quillet::cli {

struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes `size` bytes to `fd`; throws WriteError when it cannot.
void writeAll(int fd, const char* data, std::size_t size);

class BlockOutput : public std::streambuf {
public:
    static constexpr std::size_t BlockBytes = std::size_t{1} << 20;

    explicit BlockOutput(int fd);
    // Writes what the block holds.
    void flushBlock();
    // Drops what the block holds, unwritten: the output of a command that failed.
    void discard();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    int fd_;
    std::vector<char> block_;
};

}  // namespace quillet::cli
