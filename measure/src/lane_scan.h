// Searches for the first or last element that passes a test, run over
// blocks of sixteen doubles in vector registers and then element by element
// inside the block that holds the hit. The test is written once, as a
// generic lambda: on a double it returns a bool, on a vector of two
// doubles (one SSE2 register) a mask of two lanes (GCC and Clang vector extensions), with the
// same IEEE comparisons, so NaN fails it in both forms.
#pragma once

#include <cstdint>
#include <cstring>

namespace quillet {

typedef double DoubleLanes __attribute__((vector_size(16)));

namespace laneScan {

constexpr int32_t blockSize = 16;

template <class Test>
inline bool anyInBlock(const double* block, Test test) {
    DoubleLanes lanes[blockSize / 2];
    std::memcpy(lanes, block, sizeof lanes);
    auto mask = test(lanes[0]);
    for (int32_t j = 1; j < blockSize / 2; ++j) mask |= test(lanes[j]);
    return (mask[0] | mask[1]) != 0;
}

}  // namespace laneScan

// The first i in [begin, end) with test(v[i]), or end.
template <class Test>
int32_t firstPassing(const double* v, int32_t begin, int32_t end, Test test) {
    int32_t i = begin;
    while (end - i >= laneScan::blockSize && !laneScan::anyInBlock(v + i, test)) i += laneScan::blockSize;
    for (; i < end; ++i)
        if (test(v[i])) return i;
    return end;
}

// The last i in [begin, end) with test(v[i]), or begin - 1.
template <class Test>
int32_t lastPassing(const double* v, int32_t begin, int32_t end, Test test) {
    int32_t i = end;
    while (i - begin >= laneScan::blockSize && !laneScan::anyInBlock(v + i - laneScan::blockSize, test))
        i -= laneScan::blockSize;
    while (i > begin) {
        --i;
        if (test(v[i])) return i;
    }
    return begin - 1;
}

}  // namespace quillet
