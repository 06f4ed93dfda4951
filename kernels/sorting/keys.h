// The order keys and merge entries of the stable sort.
//
// The sort orders integer keys, not doubles: an integer comparison feeds the
// conditional moves of a merge step directly, and one key order serves both
// directions. The key of a non-NaN value is its bit pattern with the
// magnitude bits of negative values flipped, so that signed keys order as
// the values do; -0 takes the key of +0, so the two stay equal. Descending
// sorts the complemented keys ascending, which reverses the order and keeps
// ties as ties. The sign of a zero rides in the top bit of its position and
// comes back when the values are written out.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernels/dyn_array.h"
#include "kernels/sort.h"

namespace quillet::sorting {

using Key = int64_t;
using Entry = SortEntry;

constexpr Key kMagnitudeBits = INT64_MAX;
constexpr int64_t kNegativeZeroBits = INT64_MIN;
constexpr int32_t kPositionBits = INT32_MAX;

inline int64_t bitsOf(double value) {
    int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double valueOfBits(int64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The key of a non-NaN value. Adding +0 turns -0 into +0 and leaves every
// other value as it is.
template <SortDirection D>
inline Key keyOf(double value) {
    const int64_t bits = bitsOf(value + 0.0);
    const Key key = bits ^ ((bits >> 63) & kMagnitudeBits);
    return D == SortDirection::Ascend ? key : ~key;
}

// The 1-based position of a non-NaN value, tagged when the value is -0: only
// then do its bits differ from those of the value plus +0, in the sign bit.
inline int32_t positionOf(double value, int32_t position) {
    const auto changed = static_cast<uint64_t>(bitsOf(value) ^ bitsOf(value + 0.0));
    return position | static_cast<int32_t>(static_cast<uint32_t>(changed >> 32));
}

// The value a key and its tagged position were made from.
template <SortDirection D>
inline double valueOf(Key key, int32_t position) {
    if (D == SortDirection::Descend) key = ~key;
    return valueOfBits(position < 0 ? kNegativeZeroBits : key ^ ((key >> 63) & kMagnitudeBits));
}

// Every comparison of the sort: the left element stays first unless it is
// strictly beyond the right one, which is what keeps equal values in order.
inline bool inOrder(Key left, Key right) { return left <= right; }

inline void putEntry(Entry* entry, Key key, int32_t position) {
    entry->key = key;
    entry->position = position;
}

}  // namespace quillet::sorting
