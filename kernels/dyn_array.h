// DynArray: the growable column-major array every computation shares.
// Records, size vectors and owned buffers come from the host allocator; a
// borrowed buffer (ownsData false) is never written by growth nor freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/host_runtime.h"

namespace quillet {

// The element pointer of a DynArray. Read through a const array it gives
// const elements only, so an input taken as `const DynArray<T>*` (borrowed
// host buffers among them) cannot be written by mistake; it is not
// assignable from another array's pointer, so no array can take over a
// buffer it does not own by copying it (nor is a DynArray record copied).
template <class T>
class Elements {
public:
    Elements() = default;
    Elements(T* p) : pointer_(p) {}
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;
    Elements& operator=(T* p) {
        pointer_ = p;
        return *this;
    }
    T* get() { return pointer_; }
    const T* get() const { return pointer_; }
    operator T*() { return pointer_; }
    operator const T*() const { return pointer_; }
    T& operator[](std::ptrdiff_t i) { return pointer_[i]; }
    const T& operator[](std::ptrdiff_t i) const { return pointer_[i]; }
    friend bool operator==(const Elements& e, std::nullptr_t) { return e.pointer_ == nullptr; }
    friend bool operator!=(const Elements& e, std::nullptr_t) { return e.pointer_ != nullptr; }
    friend bool operator==(const Elements& e, const T* p) { return e.pointer_ == p; }
    friend bool operator!=(const Elements& e, const T* p) { return e.pointer_ != p; }

private:
    T* pointer_;
};

template <class T>
struct DynArray {
    Elements<T> data;
    int32_t* size;
    int32_t capacity;
    int32_t dimCount;
    bool ownsData;
};

// A read-only 1-D view of *count elements from `first` (part of another
// array's buffer): for passing a stretch of an input to a kernel that takes
// a const array.
template <class T>
inline const DynArray<T> constView(const T* first, int32_t* count) {
    return DynArray<T>{const_cast<T*>(first), count, *count, 1, false};
}

// One line of display data: two owned 2-D double arrays.
struct MeasureLine {
    DynArray<double>* xData;
    DynArray<double>* yData;
};

// One element of the sort's merge buffers: the order key of a value and its
// position, packed into twelve bytes.
struct __attribute__((packed)) SortEntry {
    int64_t key;
    int32_t position;
};

// Allocates an empty array into `slot`; with `registerSlot` the slot goes on
// the heap-reference stack so that an unwinding error frees it.
template <class T>
void dynArrayInit(const CallContext* ctx, DynArray<T>** slot, int32_t dimCount, bool registerSlot);

// Frees the array in `slot` (owned data only) and nulls the slot.
template <class T>
void dynArrayFree(DynArray<T>** slot);

// Grows `data` to hold the element count of `size`, which the caller has
// already written; `oldCount` is the element count before that change.
// Capacity starts at 16 and doubles, capped at 2147483647; new room reads
// as zero. Never shrinks.
template <class T>
void ensureCapacity(const CallContext* ctx, DynArray<T>* array, int32_t oldCount,
                    const SiteRecord* site);

// The capacity growth gives for `needed` elements from `capacity`: at least
// 16, doubling while at most 2^30 - 1, then 2147483647.
int32_t grownCapacity(int32_t capacity, int32_t needed);

// Gives `destination` the extents and elements of `source`.
template <class T>
void dynArrayCopy(const CallContext* ctx, DynArray<T>* destination, const DynArray<T>* source,
                  const SiteRecord* site);

// The free routine the heap-reference stack calls for a slot of type T.
template <class T>
void dynArrayFreeSlot(void* slot);

// Element count: the product of the extents.
template <class T>
inline int32_t numel(const DynArray<T>* array) {
    int32_t count = 1;
    for (int32_t d = 0; d < array->dimCount; ++d) count *= array->size[d];
    return count;
}

// Sets a 1-D array to n elements, growing as needed.
template <class T>
void resizeColumn(const CallContext* ctx, DynArray<T>* array, int32_t n, const SiteRecord* site);

// Sets a 2-D array to rows x cols, growing as needed.
template <class T>
void resizeMatrix(const CallContext* ctx, DynArray<T>* array, int32_t rows, int32_t cols,
                  const SiteRecord* site);

#define QUILLET_DYN_ARRAY_EXTERN(T)                                                            \
    extern template void dynArrayInit<T>(const CallContext*, DynArray<T>**, int32_t, bool);   \
    extern template void dynArrayFree<T>(DynArray<T>**);                                       \
    extern template void ensureCapacity<T>(const CallContext*, DynArray<T>*, int32_t,          \
                                           const SiteRecord*);                                 \
    extern template void dynArrayCopy<T>(const CallContext*, DynArray<T>*, const DynArray<T>*, \
                                         const SiteRecord*);                                   \
    extern template void dynArrayFreeSlot<T>(void*);                                           \
    extern template void resizeColumn<T>(const CallContext*, DynArray<T>*, int32_t,            \
                                         const SiteRecord*);                                   \
    extern template void resizeMatrix<T>(const CallContext*, DynArray<T>*, int32_t, int32_t,   \
                                         const SiteRecord*);

QUILLET_DYN_ARRAY_EXTERN(double)
QUILLET_DYN_ARRAY_EXTERN(int32_t)
QUILLET_DYN_ARRAY_EXTERN(bool)
QUILLET_DYN_ARRAY_EXTERN(MeasureLine)
QUILLET_DYN_ARRAY_EXTERN(SortEntry)

#undef QUILLET_DYN_ARRAY_EXTERN

}  // namespace quillet
