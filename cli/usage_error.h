// A mistake in how the tool was called or in the files it was given: reported
// with the file and line where known, exit status 2.
#pragma once

#include <stdexcept>

namespace quillet::cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace quillet::cli
