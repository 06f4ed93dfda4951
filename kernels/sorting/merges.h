// The merges of the stable sort: bottom-up, stable merges of sorted runs of
// entries, each taking the left entry whenever it is in order with the
// right one. No recursion and no allocation.
#pragma once

#include "kernels/sorting/keys.h"

namespace quillet::sorting {

constexpr int32_t kBlock = 256;

// Sorts the 256 entries of `block`, made of sorted runs of `run` entries (a
// power of two), by merging runs of run, 2 run, ..., 128 into runs of twice
// the length, back and forth between the block and a fixed staging buffer;
// the result ends in the block.
void mergePow2Block(Entry* block, int32_t run);

// Bottom-up merge of `count` entries made of sorted runs of `run` entries
// from the front and a shorter sorted tail, pass after pass while more than
// one full run is left; a single full run left is merged with the tail. The
// passes alternate between `data` and `work`; the result ends in `data`.
//
// The passes up to runs of a cache span are taken span by span, each span
// through all of them while it is in cache. That does the same merges:
// at those run lengths a span holds an even number of full runs, so the odd
// run and the tail of each pass lie in the part after the last whole span,
// which takes the same passes by itself.
void mergeBlock(Entry* data, int32_t count, int32_t run, Entry* work);

}  // namespace quillet::sorting
