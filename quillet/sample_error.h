// A sample of the caller's record that makes a measurement by meaning fail,
// and what it breaks: thrown where the entry point would report only the
// check of its own that failed.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace quillet {

class SampleError : public std::invalid_argument {
public:
    // `index` is the sample's 0-based position in `samples` (the argument's
    // name: x, or x2 for a second channel); `fault` completes the sentence
    // "x[126] ..." ("is NaN inside the rising transition ...").
    SampleError(std::size_t index, std::string fault, std::string samples = "x");
    std::size_t index() const { return index_; }
    const std::string& fault() const { return fault_; }
    const std::string& samples() const { return samples_; }
    // The message with the sample spelled as a front end spells it: x[126]
    // in C++ and Python, a file's row on the command line.
    std::string messageFor(const std::string& spelledSample) const;

private:
    std::size_t index_;
    std::string fault_;
    std::string samples_;
};

}  // namespace quillet
