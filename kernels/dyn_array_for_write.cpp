/*
 * Reserves room by the same growth rule as ensureCapacity, but with malloc and without touching
 * the extents. An owned buffer that is large enough is kept; otherwise the kept elements are
 * copied into a new one, and the record changes only once that allocation has succeeded.
 */
#include "kernels/dyn_array_for_write.h"

#include <cstring>

#include "runtime/runtime_checks.h"

namespace quillet {

template <class T>
void reserveForWrite(const CallContext* ctx, DynArray<T>* array, int32_t needed, int32_t kept,
                     const SiteRecord* site) {
    if (array->ownsData && array->capacity >= needed) return;
    // A borrowed capacity does not count: with 20 needed, growth starts from 0 and gives 32.
    const int32_t capacity = grownCapacity(array->ownsData ? array->capacity : 0, needed);
    T* grown = static_cast<T*>(qrt_hostMalloc(static_cast<size_t>(capacity) * sizeof(T)));
    if (grown == nullptr) qrt_raiseAllocationError(ctx, site);
    if (array->data != nullptr) {
        if (kept > 0) std::memcpy(grown, array->data, static_cast<size_t>(kept) * sizeof(T));
        if (array->ownsData) qrt_hostFree(array->data);
    }
    array->data = grown;
    array->capacity = capacity;
    array->ownsData = true;
}

template <class T>
void resizeColumnForWrite(const CallContext* ctx, DynArray<T>* array, int32_t n, const SiteRecord* site) {
    // On a 2-D array this would set only the first extent.
    assertInvariant(ctx, array->dimCount == 1, site);
    reserveForWrite(ctx, array, n, 0, site);
    array->size[0] = n;
}

#define QUILLET_FOR_WRITE_INSTANTIATE(T)                                                                 \
    template void reserveForWrite<T>(const CallContext*, DynArray<T>*, int32_t, int32_t, const SiteRecord*); \
    template void resizeColumnForWrite<T>(const CallContext*, DynArray<T>*, int32_t, const SiteRecord*);

// MeasureLine is absent because uncleared room would hold undefined pointers that dynArrayFree
// would follow.
QUILLET_FOR_WRITE_INSTANTIATE(double)
QUILLET_FOR_WRITE_INSTANTIATE(int32_t)
QUILLET_FOR_WRITE_INSTANTIATE(bool)
QUILLET_FOR_WRITE_INSTANTIATE(SortEntry)

}  // namespace quillet
