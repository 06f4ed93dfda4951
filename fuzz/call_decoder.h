// Bytes as one gateway call: the entry-point name (exact, misspelt, of the
// wrong class or missing), the result count, the input count and, for each
// input, its class, extents and values. Every field is read from a cursor
// that yields zeros once the bytes run out, so any byte string is a call.
//
// Layout (make_corpus.py writes the same):
//   entry byte   entry point, taken modulo 8, in table order
//   name byte    low 4 bits: 0-7 the exact name, 8 lowercase, 9 last letter
//                dropped, 10 a blank appended, 11 empty, 12 a double scalar,
//                13 no inputs at all, 14 the name in a 2-row char array,
//                15 a length byte and that many characters
//   outCount     one signed byte
//   count byte   below 0x80: the entry point's own input count; otherwise
//                its low 5 bits
//   per input    kind byte: low 3 bits the class (0-2 and 7 real double,
//                3 complex double, 4 logical, 5 char, 6 record), bits 3-5
//                how values are written (see ValueForm); then a rows byte,
//                a cols byte (extentOf) and the values
// Counts of results above MaxResultCount are folded below it (call_decoder.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"

namespace quillet::fuzz {

// Reads the input bytes front to back; zeros past the end.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte();
    double rawDouble();  // 8 bytes, little-endian bit pattern
    bool exhausted() const { return position_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// How the elements of a numeric input are written after its extents.
enum class ValueForm : uint8_t {
    Raw = 0,         // 8 bytes each
    Special = 1,     // 1 byte each (specialValue)
    Ascending = 2,   // start and step, each a special byte: start + i * step
    Descending = 3,  // start - i * step
    Small = 4,       // 1 signed byte each, as an integer
    Constant = 5,    // one special byte for every element
    Steps = 6,       // nondecreasing: running sum of (byte % 4)
    Alternating = 7  // two special bytes, alternately
};

// One byte as a value: below 40 a value from the table of awkward doubles
// (NaN, the infinities, -0, subnormals, the extremes, ...), else a small
// integer (byte - 148).
double specialValue(uint8_t byte);

// One extent byte: 0-239 as it is, 240-255 a longer extent from a table.
int32_t extentOf(uint8_t byte);

// The most elements of one input, so that every call stays short.
inline constexpr int64_t MaxElements = 1 << 16;
// The most results a count input asks for (see boundResultCount).
inline constexpr double MaxResultCount = 1024.0;

struct DecodedCall {
    std::vector<host::ArrayPtr> inputs;  // the name (when there is one) first
    int32_t outCount = 0;
};

DecodedCall decodeCall(const uint8_t* data, size_t size);

}  // namespace quillet::fuzz
