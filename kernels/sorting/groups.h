// The first stage of the stable sort: values are sorted in groups of
// sixteen, by stable ranks. The rank of element i is the number of elements
// j of its group that come before it: those before it in input order (j < i)
// that are in order with it, and those after it that are strictly before
// it. The comparisons are a fixed set and none waits for another.
#pragma once

#include "kernels/sorting/keys.h"

namespace quillet::sorting {

constexpr int32_t kGroup = 16;

// A group being filled: the keys of its entries and their tagged positions,
// each in the low half of a 64-bit lane.
struct Group {
    Key keys[kGroup];
    int64_t positions[kGroup];
};

// Puts the non-NaN value at the given 1-based position into slot `slot`.
template <SortDirection D>
inline void addToGroup(Group& group, int32_t slot, double value, int32_t position) {
    group.keys[slot] = keyOf<D>(value);
    group.positions[slot] = static_cast<uint32_t>(positionOf(value, position));
}

// Fills the whole group from the sixteen values x[0, 16), the first at the
// given position; false when one of them is a NaN (the group then holds
// nothing of use).
template <SortDirection D>
bool groupFromInput(const double* x, int32_t position, Group& group);

// Writes the first `count` entries of the group to out[0, count), sorted.
void placeGroup(Group& group, int32_t count, Entry* out);

}  // namespace quillet::sorting
