// An array that owns its elements: the functions by meaning return large
// per-element results in it, and readColumns the columns it read, handed
// over from the code that made them without a copy. It reads like a
// std::vector (size, data, indexing, iteration) and compares equal to one
// holding the same elements; a copy of it is a plain heap copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillet {

template <class T>
class ResultArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");

public:
    using value_type = T;
    using size_type = std::size_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;
    // Frees the elements of an array that goes away.
    using Release = void (*)(void* data) noexcept;

    ResultArray() noexcept = default;
    // Takes over the `size` elements at `data`; release(data) frees them
    // (unless data is null).
    ResultArray(T* data, std::size_t size, Release release) noexcept : data_(data), size_(size), release_(release) {}
    // `size` value-initialised elements (zeros), like std::vector(size).
    explicit ResultArray(std::size_t size) : size_(size) {
        data_ = static_cast<T*>(::operator new(size_ * sizeof(T)));
        release_ = releaseOwn;
        if (size_ > 0) std::memset(static_cast<void*>(data_), 0, size_ * sizeof(T));
    }
    ResultArray(const ResultArray& other) : size_(other.size_) {
        if (other.data_ == nullptr) return;
        data_ = static_cast<T*>(::operator new(size_ * sizeof(T)));
        release_ = releaseOwn;
        if (size_ > 0) std::memcpy(data_, other.data_, size_ * sizeof(T));
    }
    ResultArray(ResultArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)), release_(other.release_) {}
    ResultArray& operator=(ResultArray other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(release_, other.release_);
        return *this;
    }
    ~ResultArray() {
        if (data_ != nullptr) release_(data_);
    }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }

    friend bool operator==(const ResultArray& a, const ResultArray& b) {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const ResultArray& a, const ResultArray& b) { return !(a == b); }
    friend bool operator==(const ResultArray& a, const std::vector<T>& b) {
        return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const std::vector<T>& a, const ResultArray& b) { return b == a; }
    friend bool operator!=(const ResultArray& a, const std::vector<T>& b) { return !(a == b); }
    friend bool operator!=(const std::vector<T>& a, const ResultArray& b) { return !(b == a); }

private:
    static void releaseOwn(void* data) noexcept { ::operator delete(data); }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    Release release_ = nullptr;
};

}  // namespace quillet
