#include "measure/src/find_peaks/height_levels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array_for_write.h"
#include "kernels/vector_units.h"

namespace quillet {
namespace {

int32_t firstHighestPortable(const double* v, int32_t lo, int32_t hi) {
    int32_t best = lo;
    for (int32_t i = lo + 1; i <= hi; ++i)
        if (v[i] > v[best]) best = i;
    return best;
}

#ifdef QUILLET_X86_FORMS
// At least four values: the maximum four lanes at a time (the last four
// taken again where they overlap), then the first value equal to it. With no
// NaN, vmaxpd gives one of its operands, so the maximum is one of the values;
// -0 and +0 are equal to it alike. A NaN, which only heights read again from
// an input changed under the call can hold, may leave no value equal to the
// maximum: the portable search then answers.
__attribute__((target("avx2"))) int32_t firstHighestAvx2(const double* v, int32_t lo, int32_t hi) {
    const int32_t lastFour = hi - 3;
    __m256d top = _mm256_loadu_pd(v + lastFour);
    for (int32_t i = lo; i < lastFour; i += 4) top = _mm256_max_pd(top, _mm256_loadu_pd(v + i));
    __m128d half = _mm_max_pd(_mm256_castpd256_pd128(top), _mm256_extractf128_pd(top, 1));
    half = _mm_max_sd(half, _mm_unpackhi_pd(half, half));
    const __m256d highest = _mm256_broadcastsd_pd(half);
    for (int32_t at = lo;; at = at + 4 < lastFour ? at + 4 : lastFour) {
        const int equal = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(v + at), highest, _CMP_EQ_OQ));
        if (equal != 0) return at + __builtin_ctz(static_cast<unsigned>(equal));
        if (at == lastFour) return firstHighestPortable(v, lo, hi);
    }
}
#endif

// The place of the first highest of v[lo..hi].
int32_t highestIn(const double* v, int32_t lo, int32_t hi) {
#ifdef QUILLET_X86_FORMS
    if (hi - lo >= 3 && hasAvx2()) return firstHighestAvx2(v, lo, hi);
#endif
    return firstHighestPortable(v, lo, hi);
}

// One level's entries: level 0 (place null) or an upper level.
struct Level {
    const double* value;
    const int32_t* place;
};

Level levelOf(const HeightLevels& h, int32_t k) {
    if (k == 0) return {h.height, nullptr};
    return {h.value + h.start[k], h.place + h.start[k]};
}

// Of two places among the heights (-1 for none) the higher's: of equal
// heights the smaller place.
int32_t higher(const double* height, int32_t a, int32_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return height[b] > height[a] || (height[b] == height[a] && b < a) ? b : a;
}

// The place among the heights of the highest of the level's entries lo..hi.
int32_t highestOf(const Level& level, int32_t lo, int32_t hi) {
    const int32_t at = highestIn(level.value, lo, hi);
    return level.place == nullptr ? at : level.place[at];
}

// highestOf, remembered in slot `part` of level k.
int32_t remembered(HeightSearch& search, int32_t k, int32_t part, const Level& level, int32_t lo, int32_t hi) {
    if (search.lo[k][part] != lo || search.hi[k][part] != hi) {
        search.lo[k][part] = lo;
        search.hi[k][part] = hi;
        search.highest[k][part] = highestOf(level, lo, hi);
    }
    return search.highest[k][part];
}

}  // namespace

HeightLevels buildHeightLevels(const CallContext* ctx, const double* height, int32_t count, DynArray<double>* value,
                               DynArray<int32_t>* place) {
    HeightLevels h{height, 0, {count}, {0}, nullptr, nullptr};
    int32_t total = 0;
    while (h.size[h.levels] > 2 * HeightGroup) {
        const int32_t below = h.size[h.levels++];
        h.size[h.levels] = below / HeightGroup + (below % HeightGroup != 0);
        h.start[h.levels] = total;
        total += h.size[h.levels];
    }
    resizeColumnForWrite(ctx, value, total, QUILLET_SITE("value"));
    resizeColumnForWrite(ctx, place, total, QUILLET_SITE("place"));
    h.value = value->data;
    h.place = place->data;
    for (int32_t k = 1; k <= h.levels; ++k) {
        const Level below = levelOf(h, k - 1);
        double* groupValue = value->data + h.start[k];
        int32_t* groupPlace = place->data + h.start[k];
        const int32_t belowSize = h.size[k - 1];
        forEachBlock(ctx, 0, h.size[k], [&](int32_t start, int32_t end) {
            for (int32_t g = start; g < end; ++g) {
                const int32_t lo = g * HeightGroup;
                const int32_t hi = belowSize - lo > HeightGroup ? lo + HeightGroup - 1 : belowSize - 1;
                const int32_t at = highestIn(below.value, lo, hi);
                groupValue[g] = below.value[at];
                groupPlace[g] = below.place == nullptr ? at : below.place[at];
            }
        });
    }
    return h;
}

HeightSearch heightSearchOf(const HeightLevels& levels) {
    HeightSearch search;
    search.levels = levels;
    for (int32_t k = 0; k <= MaxHeightLevels; ++k) {
        for (int32_t part = 0; part < 3; ++part) {
            search.lo[k][part] = 0;
            search.hi[k][part] = -1;  // nothing asked for yet
            search.highest[k][part] = -1;
        }
    }
    return search;
}

// Up the levels while the stretch is long: the entries before the first
// whole group and after the last are taken at this level, the whole groups
// one level up, until a level holds what it is asked for or the rest is
// short. Then down again, each level remembering its stretch's highest.
int32_t highestPeak(HeightSearch& search, int32_t first, int32_t last) {
    const HeightLevels& h = search.levels;
    int32_t ends[MaxHeightLevels + 1];
    int32_t lo = first;
    int32_t hi = last;
    int32_t k = 0;
    int32_t best = -1;
    for (;; ++k) {
        if (search.lo[k][0] == lo && search.hi[k][0] == hi) {
            best = search.highest[k][0];
            break;
        }
        const Level level = levelOf(h, k);
        search.lo[k][0] = lo;
        search.hi[k][0] = hi;
        if (hi - lo < 2 * HeightGroup || k == h.levels) {
            best = search.highest[k][0] = highestOf(level, lo, hi);
            break;
        }
        // lo is more than 2 groups before hi, so lo + HeightGroup fits.
        const int32_t groupsFrom = (lo + HeightGroup - 1) / HeightGroup;
        const int32_t groupsTo = (hi + 1) / HeightGroup;  // one past the last
        const int32_t before =
            lo < groupsFrom * HeightGroup ? remembered(search, k, 1, level, lo, groupsFrom * HeightGroup - 1) : -1;
        const int32_t after =
            groupsTo * HeightGroup <= hi ? remembered(search, k, 2, level, groupsTo * HeightGroup, hi) : -1;
        ends[k] = higher(h.height, before, after);
        lo = groupsFrom;
        hi = groupsTo - 1;
    }
    while (k-- > 0) {
        best = higher(h.height, ends[k], best);
        search.highest[k][0] = best;
    }
    return best;
}

}  // namespace quillet
