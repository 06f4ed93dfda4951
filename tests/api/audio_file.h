// Audio tests' files on disk: readColumns of a path reads a regular file's
// audio from its descriptor, not from memory.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "quillet/columns_file.h"

namespace quillet::test {

// `bytes` read as a file of their own, removed afterwards.
inline ColumnsFile readFromFile(const std::string& bytes, const ColumnsOptions& options = {}) {
    char path[] = "/tmp/quillet-audio-XXXXXX";
    const int fd = ::mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    struct Remover {
        const char* path;
        ~Remover() { std::remove(path); }
    } remover{path};
    return readColumns(std::string(path), options);
}

}  // namespace quillet::test
