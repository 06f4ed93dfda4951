/*
 * Keeps DynArray records consistent while they are allocated, resized, copied and freed. The
 * resize routines note the old element count, write the new extents and call ensureCapacity, which
 * multiplies the extents, replaces a buffer that is too small and then adjusts the elements. The
 * old count has to be taken first, because it tells how much to move and which elements exist. On
 * failure the extents are rewritten to match the surviving elements before the error is raised, so
 * that the unwinding frees the right ones.
 */
#include "kernels/dyn_array.h"

#include <cstring>
#include <type_traits>

#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

void freeMeasureLineElement(MeasureLine* line) {
    dynArrayFree(&line->xData);
    dynArrayFree(&line->yData);
}

// MeasureLine elements own arrays: keep them alive across a change of count.
template <class T>
void adjustElements(const CallContext*, DynArray<T>*, int32_t, int32_t) {}

// From 5 elements to 3 this frees elements 3 and 4; from 3 to 5 it gives those two fresh empty
// arrays. The inner arrays are not registered, since freeing the outer array reaches them. Room
// not yet filled holds null pointers, from calloc or from an earlier free, so an error halfway
// through leaves nothing undefined to free.
template <>
void adjustElements<MeasureLine>(const CallContext* ctx, DynArray<MeasureLine>* array,
                                 int32_t oldCount, int32_t newCount) {
    for (int32_t i = newCount; i < oldCount; ++i) freeMeasureLineElement(&array->data[i]);
    for (int32_t i = oldCount < 0 ? 0 : oldCount; i < newCount; ++i) {
        dynArrayInit(ctx, &array->data[i].xData, 2, false);
        dynArrayInit(ctx, &array->data[i].yData, 2, false);
    }
}

}  // namespace

// For example, 20 with 50 needed gives 40, then 80. Past 1073741823 another doubling would
// overflow, so the result jumps to INT32_MAX, which also ends the loop.
int32_t grownCapacity(int32_t capacity, int32_t needed) {
    int32_t grown = capacity < 16 ? 16 : capacity;
    while (grown < needed) grown = grown <= 1073741823 ? grown * 2 : INT32_MAX;
    return grown;
}

template <class T>
void dynArrayInit(const CallContext* ctx, DynArray<T>** slot, int32_t dimCount, bool registerSlot) {
    auto* array = static_cast<DynArray<T>*>(qrt_hostMalloc(sizeof(DynArray<T>)));
    if (array == nullptr) qrt_raiseAllocationError(ctx, QUILLET_SITE("DynArray"));
    array->data = nullptr;
    array->capacity = 0;
    array->dimCount = dimCount;
    array->ownsData = true;
    array->size = nullptr;
    *slot = array;
    // Registered before the size vector is allocated, so that an error from that allocation
    // already finds the record through the slot.
    if (registerSlot) qrt_heapStackPush(ctx, slot, &dynArrayFreeSlot<T>);
    array->size = static_cast<int32_t*>(qrt_hostCalloc(static_cast<size_t>(dimCount), sizeof(int32_t)));
    if (array->size == nullptr) {
        // An unregistered slot is unknown to the unwinding, so the record is freed here before the
        // error leaves.
        if (!registerSlot) dynArrayFree(slot);
        qrt_raiseAllocationError(ctx, QUILLET_SITE("DynArray.size"));
    }
}

template <class T>
void dynArrayFree(DynArray<T>** slot) {
    DynArray<T>* array = *slot;
    if (array == nullptr) return;
    if (array->data != nullptr && array->ownsData) {
        if constexpr (std::is_same_v<T, MeasureLine>) {
            // A record whose size vector was never allocated has no extents to multiply.
            const int32_t count = array->size == nullptr ? 0 : numel(array);
            for (int32_t i = 0; i < count; ++i) freeMeasureLineElement(&array->data[i]);
        }
        qrt_hostFree(array->data);
    }
    qrt_hostFree(array->size);
    qrt_hostFree(array);
    *slot = nullptr;
}

// The heap-reference stack holds untyped slots; dynArrayInit pairs each with the instance for its
// own T, which makes this cast valid.
template <class T>
void dynArrayFreeSlot(void* slot) {
    dynArrayFree(static_cast<DynArray<T>**>(slot));
}

namespace {

// After a failed resize the array must still describe what it holds, so
// that the free routine of the unwinding error frees exactly the elements
// that exist: the extents become oldCount x 1 x ...
template <class T>
void restoreCount(DynArray<T>* array, int32_t oldCount) {
    // A 3 x 4 array that fails to grow becomes 12 x 1: the shape is lost, but numel matches the
    // elements held.
    array->size[0] = oldCount < 0 ? 0 : oldCount;
    for (int32_t d = 1; d < array->dimCount; ++d) array->size[d] = 1;
}

}  // namespace

template <class T>
void ensureCapacity(const CallContext* ctx, DynArray<T>* array, int32_t oldCount,
                    const SiteRecord* site) {
    int64_t product = 1;
    for (int32_t d = 0; d < array->dimCount; ++d) {
        const int64_t extent = array->size[d];
        // Both factors fit in 32 bits, so the 64-bit product cannot overflow before it is tested.
        // Extents 65536 x 32768 give 2147483648, one too many. The test runs at each step, so a
        // later zero extent does not rescue an earlier overflow.
        if (product * extent > INT32_MAX || product * extent < INT32_MIN) {
            restoreCount(array, oldCount);
            qrt_failSizeMul(ctx, product, extent, site);
        }
        product *= extent;
    }
    const auto needed = static_cast<int32_t>(product);
    if (array->capacity < needed) {
        const int32_t capacity = grownCapacity(array->capacity, needed);
        T* grown = static_cast<T*>(qrt_hostCalloc(static_cast<size_t>(capacity), sizeof(T)));
        if (grown == nullptr) {
            restoreCount(array, oldCount);
            qrt_raiseAllocationError(ctx, site);
        }
        if (array->data != nullptr) {
            // Elements move bytewise, so the inner arrays of a MeasureLine pass to the new buffer
            // and only the old buffer itself is freed.
            if (oldCount > 0) std::memcpy(grown, array->data, static_cast<size_t>(oldCount) * sizeof(T));
            if (array->ownsData) qrt_hostFree(array->data);
        }
        array->data = grown;
        array->capacity = capacity;
        array->ownsData = true;
    }
    // Also runs when the capacity sufficed, since a smaller count still has elements to give up.
    adjustElements(ctx, array, oldCount, needed);
}

template <class T>
void dynArrayCopy(const CallContext* ctx, DynArray<T>* destination, const DynArray<T>* source,
                  const SiteRecord* site) {
    const int32_t oldCount = numel(destination);
    // Both arrays need the same dimCount: the extents follow the destination's, the element count
    // below the source's.
    for (int32_t d = 0; d < destination->dimCount; ++d) destination->size[d] = source->size[d];
    ensureCapacity(ctx, destination, oldCount, site);
    const int32_t count = numel(source);
    if (count > 0) std::memcpy(destination->data, source->data, static_cast<size_t>(count) * sizeof(T));
}

template <class T>
void resizeColumn(const CallContext* ctx, DynArray<T>* array, int32_t n, const SiteRecord* site) {
    // On a 2-D array this would set only the first extent.
    assertInvariant(ctx, array->dimCount == 1, site);
    const int32_t oldCount = numel(array);
    array->size[0] = n;
    ensureCapacity(ctx, array, oldCount, site);
}

// Needs two extents, and elements keep their linear place rather than their row and column: going
// from 2 x 3 to 3 x 3, the third element moves from row 1, column 2 to row 3, column 1.
template <class T>
void resizeMatrix(const CallContext* ctx, DynArray<T>* array, int32_t rows, int32_t cols,
                  const SiteRecord* site) {
    const int32_t oldCount = numel(array);
    array->size[0] = rows;
    array->size[1] = cols;
    ensureCapacity(ctx, array, oldCount, site);
}

#define QUILLET_DYN_ARRAY_INSTANTIATE(T)                                                     \
    template void dynArrayInit<T>(const CallContext*, DynArray<T>**, int32_t, bool);        \
    template void dynArrayFree<T>(DynArray<T>**);                                            \
    template void ensureCapacity<T>(const CallContext*, DynArray<T>*, int32_t,               \
                                    const SiteRecord*);                                      \
    template void dynArrayCopy<T>(const CallContext*, DynArray<T>*, const DynArray<T>*,      \
                                  const SiteRecord*);                                        \
    template void dynArrayFreeSlot<T>(void*);                                                \
    template void resizeColumn<T>(const CallContext*, DynArray<T>*, int32_t, const SiteRecord*); \
    template void resizeMatrix<T>(const CallContext*, DynArray<T>*, int32_t, int32_t,        \
                                  const SiteRecord*);

// The header declares these instances extern, so a new element type needs a line in both lists.
QUILLET_DYN_ARRAY_INSTANTIATE(double)
QUILLET_DYN_ARRAY_INSTANTIATE(int32_t)
QUILLET_DYN_ARRAY_INSTANTIATE(bool)
QUILLET_DYN_ARRAY_INSTANTIATE(MeasureLine)
QUILLET_DYN_ARRAY_INSTANTIATE(SortEntry)

}  // namespace quillet
