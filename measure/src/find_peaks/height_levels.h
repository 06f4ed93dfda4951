// The highest peak of any stretch of consecutive peaks, from maxima of
// groups: level 1 holds the highest of each group of 16 heights, level 2 the
// highest of each group of 16 of those, and so on. Of equal heights the one
// at the smaller place counts as the higher: the order a stable sort by
// height, descending, gives.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

inline constexpr int32_t HeightGroup = 16;
// Enough levels for 2147483647 heights: 16^8 = 2^32.
inline constexpr int32_t MaxHeightLevels = 8;

struct HeightLevels {
    const double* height;  // level 0: the heights (NaN only where an input changed under the call)
    int32_t levels;  // levels above level 0; the top one has at most 2 groups' worth
    // Level k >= 1 has size[k] entries from start[k] in value (the group's
    // highest height) and place (its 0-based place among the heights).
    int32_t size[MaxHeightLevels + 1];
    int32_t start[MaxHeightLevels + 1];
    const double* value;
    const int32_t* place;
};

// The levels above height[0, count) into value and place.
HeightLevels buildHeightLevels(const CallContext* ctx, const double* height, int32_t count, DynArray<double>* value,
                               DynArray<int32_t>* place);

// Searches in the levels. Each level remembers, for the stretch of its
// entries it was last asked for, their highest and the highest of the
// entries before its first whole group and after its last: stretches that
// keep one end, one after another (peaks that rise or fall steadily), mostly
// ask for the same entries again, and a search stops at the first level that
// has them.
struct HeightSearch {
    HeightLevels levels;
    // Entries lo..hi of level k and the place of their highest among the
    // heights: [k][0] the whole stretch, [k][1] and [k][2] its ends.
    int32_t lo[MaxHeightLevels + 1][3];
    int32_t hi[MaxHeightLevels + 1][3];
    int32_t highest[MaxHeightLevels + 1][3];
};

HeightSearch heightSearchOf(const HeightLevels& levels);

// The 0-based place of the highest peak of first..last (first <= last).
int32_t highestPeak(HeightSearch& search, int32_t first, int32_t last);

}  // namespace quillet
