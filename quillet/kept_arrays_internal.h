// Result arrays and scratch in blocks of the host allocator, which keeps
// freed blocks of the usual sizes: a call made again and again on records of
// one length writes into the pages of the arrays the last one gave back
// instead of faulting in fresh ones.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "host/host_api.h"
#include "quillet/result_array.h"

namespace quillet {

// `size` elements left unset, for a caller that writes every one.
template <class T>
ResultArray<T> unsetKeptResultArray(std::size_t size) {
    if (size == 0) return ResultArray<T>(0);
    void* block = host::takeBlock(size * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return ResultArray<T>(static_cast<T*>(block), size, host::returnTakenBlock);
}

// `size` zeros, as ResultArray<T>(size) holds them.
template <class T>
ResultArray<T> keptResultArray(std::size_t size) {
    ResultArray<T> out = unsetKeptResultArray<T>(size);
    if (size > 0) std::memset(static_cast<void*>(out.data()), 0, size * sizeof(T));
    return out;
}

// The allocator of scratch vectors.
template <class T>
struct KeptAllocator {
    using value_type = T;
    KeptAllocator() = default;
    template <class U>
    KeptAllocator(const KeptAllocator<U>&) {}
    T* allocate(std::size_t n) {
        void* block = host::takeBlock(n * sizeof(T));
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t) noexcept { host::returnTakenBlock(p); }
    friend bool operator==(KeptAllocator, KeptAllocator) { return true; }
    friend bool operator!=(KeptAllocator, KeptAllocator) { return false; }
};

template <class T>
using KeptVector = std::vector<T, KeptAllocator<T>>;

}  // namespace quillet
