#include "kernels/sorting/groups.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "runtime/host_math.h"
#include "kernels/sorting/forms.h"
#include "kernels/vector_units.h"

namespace quillet::sorting {
namespace {

// The groups are made and ranked four lanes at a time with AVX2 in the
// forms that use it (kernels/sorting/forms.h), else by the portable form of
// the same steps.

void placeGroupPortable(const Group& group, int32_t count, Entry* out) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t rank = 0;
        for (int32_t j = 0; j < i; ++j) rank += inOrder(group.keys[j], group.keys[i]);
        for (int32_t j = i + 1; j < count; ++j) rank += group.keys[j] < group.keys[i];
        putEntry(out + rank, group.keys[i], static_cast<int32_t>(group.positions[i]));
    }
}

template <SortDirection D>
bool groupFromInputPortable(const double* x, int32_t position, Group& group) {
    bool anyNaN = false;
    for (int32_t i = 0; i < kGroup; ++i) {
        anyNaN |= hm::isNaN(x[i]);
        addToGroup<D>(group, i, x[i], position + i);
    }
    return !anyNaN;
}

#ifdef QUILLET_X86_FORMS
// A key beyond every key of a value: it fills up a short group and ranks
// behind the real entries, which it leaves where they are.
constexpr Key kBeyondEveryKey = INT64_MAX;

// The ranks four lanes at a time: rank i starts at i (every earlier element
// counted as before it), loses one for each earlier element strictly beyond
// it and gains one for each later element strictly before it.
__attribute__((target("avx2"))) void placeGroupAvx2(const Group& group, int32_t count, Entry* out) {
    __m256i keys[4], ranks[4];
    for (int q = 0; q < 4; ++q) {
        keys[q] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.keys + 4 * q));
        ranks[q] = _mm256_setr_epi64x(4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3);
    }
    // The lanes after and before lane t of a vector.
    const __m256i after[4] = {_mm256_setr_epi64x(0, -1, -1, -1), _mm256_setr_epi64x(0, 0, -1, -1),
                              _mm256_setr_epi64x(0, 0, 0, -1), _mm256_setr_epi64x(0, 0, 0, 0)};
    const __m256i before[4] = {_mm256_setr_epi64x(0, 0, 0, 0), _mm256_setr_epi64x(-1, 0, 0, 0),
                               _mm256_setr_epi64x(-1, -1, 0, 0), _mm256_setr_epi64x(-1, -1, -1, 0)};
#pragma GCC unroll 4
    for (int jq = 0; jq < 4; ++jq) {
#pragma GCC unroll 4
        for (int t = 0; t < 4; ++t) {
            const __m256i kj = _mm256_set1_epi64x(group.keys[4 * jq + t]);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m256i jBeyond = _mm256_cmpgt_epi64(kj, keys[q]);
                const __m256i iBeyond = _mm256_cmpgt_epi64(keys[q], kj);
                if (q > jq) {
                    ranks[q] = _mm256_add_epi64(ranks[q], jBeyond);
                } else if (q < jq) {
                    ranks[q] = _mm256_sub_epi64(ranks[q], iBeyond);
                } else {
                    ranks[q] = _mm256_add_epi64(ranks[q], _mm256_and_si256(jBeyond, after[t]));
                    ranks[q] = _mm256_sub_epi64(ranks[q], _mm256_and_si256(iBeyond, before[t]));
                }
            }
        }
    }
    alignas(32) int64_t rank[kGroup];
    for (int q = 0; q < 4; ++q) _mm256_store_si256(reinterpret_cast<__m256i*>(rank + 4 * q), ranks[q]);
    for (int32_t i = 0; i < count; ++i) putEntry(out + rank[i], group.keys[i], static_cast<int32_t>(group.positions[i]));
}

// groupFromInput four values at a time, as addToGroup makes each entry.
template <SortDirection D>
__attribute__((target("avx2"))) bool groupFromInputAvx2(const double* x, int32_t position, Group& group) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256i magnitude = _mm256_set1_epi64x(kMagnitudeBits);
    const __m256i direction = _mm256_set1_epi64x(D == SortDirection::Ascend ? 0 : -1);
    __m256d unordered = _mm256_setzero_pd();
    for (int q = 0; q < 4; ++q) {
        const __m256d v = _mm256_loadu_pd(x + 4 * q);
        unordered = _mm256_or_pd(unordered, _mm256_cmp_pd(v, v, _CMP_UNORD_Q));
        const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(v, zero));
        const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), bits);
        const __m256i key = _mm256_xor_si256(_mm256_xor_si256(bits, _mm256_and_si256(negative, magnitude)), direction);
        const __m256i tag = _mm256_srli_epi64(_mm256_xor_si256(_mm256_castpd_si256(v), bits), 32);
        const __m256i positions =
            _mm256_add_epi64(_mm256_set1_epi64x(position + 4 * q), _mm256_setr_epi64x(0, 1, 2, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(group.keys + 4 * q), key);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(group.positions + 4 * q), _mm256_or_si256(positions, tag));
    }
    return _mm256_movemask_pd(unordered) == 0;
}
#endif

}  // namespace

template <SortDirection D>
bool groupFromInput(const double* x, int32_t position, Group& group) {
#ifdef QUILLET_X86_FORMS
    if (avx2Groups()) return groupFromInputAvx2<D>(x, position, group);
#endif
    return groupFromInputPortable<D>(x, position, group);
}

template bool groupFromInput<SortDirection::Ascend>(const double*, int32_t, Group&);
template bool groupFromInput<SortDirection::Descend>(const double*, int32_t, Group&);

void placeGroup(Group& group, int32_t count, Entry* out) {
#ifdef QUILLET_X86_FORMS
    if (avx2Groups()) {
        for (int32_t i = count; i < kGroup; ++i) group.keys[i] = kBeyondEveryKey;
        placeGroupAvx2(group, count, out);
        return;
    }
#endif
    placeGroupPortable(group, count, out);
}

}  // namespace quillet::sorting
