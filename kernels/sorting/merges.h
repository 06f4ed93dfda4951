// The merges of the stable sort: bottom-up, stable merges of sorted runs,
// each taking the left element whenever it is in order with the right one.
// No recursion and no allocation.
#pragma once

#include "runtime/host_runtime.h"
#include "kernels/sorting/keys.h"

namespace quillet::sorting {

constexpr int32_t kBlock = 256;

// A key stored in the buffer of a double vector while the merges use it.
using KeyCell = int64_t __attribute__((__may_alias__));

// Where merges read and write: a buffer of entries, or two columns (keys and
// positions) such as the sort's own x and idx. Element i of a column lane is
// keys[i] with positions[i].
struct Lane {
    Entry* entries;  // null for a column lane
    KeyCell* keys;
    int32_t* positions;
};

inline Lane entryLane(Entry* entries) { return {entries, nullptr, nullptr}; }
inline Lane columnLane(KeyCell* keys, int32_t* positions) { return {nullptr, keys, positions}; }

// Sorts the 256 entries of `block`, made of sorted runs of `run` entries (a
// power of two), by merging runs of run, 2 run, ..., 128 into runs of twice
// the length, back and forth between the block and a fixed staging buffer;
// the result ends in the block.
void mergePow2Block(const CallContext* ctx, Entry* block, int32_t run);

// Bottom-up merge of `count` elements of `data` made of sorted runs of `run`
// elements from the front and a shorter sorted tail, pass after pass while
// more than one full run is left; a single full run left is merged with the
// tail. The passes alternate between `data` and `work` (of either layout,
// at least `count` long) and the lane that holds the result is returned.
//
// The passes up to runs of a cache span are taken span by span, each span
// through all of them while it is in cache. That does the same merges: at
// those run lengths a span holds an even number of full runs, so the odd
// run and the tail of each pass lie in the part after the last whole span,
// which takes the same passes by itself. Long merges poll the interrupt
// flag about once per PollBlock elements.
Lane mergeBlock(const CallContext* ctx, Lane data, int32_t count, int32_t run, Lane work);

}  // namespace quillet::sorting
