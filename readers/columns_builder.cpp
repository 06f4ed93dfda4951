// The memory of a column being read: a header holding its length, then the
// values. Under 4 MiB it comes from malloc and grows by realloc: a table of
// many thousand columns costs no mapping of each, and the next file read in
// the same process takes the blocks the last one freed again, pages and
// all (fresh pages made reading a WAV of 1e5 samples five times slower);
// beyond, it is an anonymous mapping that grows by moving its pages (mremap)
// rather than its bytes, starting on a 2 MiB boundary and spanning whole
// 2 MiB pages, so that a move keeps its large pages whole. The address
// sanitizer build keeps every column in malloc's memory, so that it sees
// every access. A column handed over keeps no more than its values' pages.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "host/address_sanitizer.h"
#include "readers/columns_internal.h"
#include "quillet/large_pages.h"

namespace quillet::columns {
namespace {

constexpr std::size_t Header = 64;  // a Head; a mapping's values start 64-byte aligned
// A first block of 8 values: a file of many columns and few rows (a line of
// a million numbers) costs little more than its values.
constexpr std::size_t FirstLength = Header + 8 * sizeof(double);
constexpr std::size_t Page = 4096;
constexpr std::size_t LargePage = std::size_t{2} << 20;
#if QUILLET_ADDRESS_SANITIZER
constexpr std::size_t HeapUpTo = SIZE_MAX;
#else
constexpr std::size_t HeapUpTo = std::size_t{4} << 20;
#endif

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) & ~(to - 1); }

struct Head {
    std::size_t length;  // bytes of the header and the room
    bool mapped;         // a mapping of `length` bytes, else malloc's memory
};
static_assert(sizeof(Head) <= Header);

Head& headOf(char* base) { return *reinterpret_cast<Head*>(base); }
char* baseOf(double* values) { return reinterpret_cast<char*>(values) - Header; }

// The length for `count` values, at least `least` bytes: whole 2 MiB pages
// for a mapping.
std::size_t lengthFor(std::size_t count, std::size_t least) {
    if (count > (SIZE_MAX - Header - LargePage) / sizeof(double)) throw std::bad_alloc();
    const std::size_t bytes = std::max(Header + count * sizeof(double), least);
    return bytes <= HeapUpTo ? bytes : roundUp(bytes, LargePage);
}

// `length` bytes of address range on a 2 MiB boundary, not yet usable.
char* alignedRange(std::size_t length) {
    void* mapped = ::mmap(nullptr, length + LargePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t first = roundUp(start, LargePage);
    if (first > start) ::munmap(mapped, first - start);
    ::munmap(reinterpret_cast<void*>(first + length), LargePage - (first - start));
    return reinterpret_cast<char*>(first);
}

// A new mapping of `length` bytes, or the mapping `base` of `old` bytes
// grown to `length`, its contents kept.
char* mapping(char* base, std::size_t old, std::size_t length) {
    constexpr int Usable = PROT_READ | PROT_WRITE;
    constexpr int Anonymous = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    char* target = alignedRange(length);
    void* mapped = base == nullptr ? ::mmap(target, length, Usable, Anonymous | MAP_FIXED, -1, 0)
                                   : ::mremap(base, old, length, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (mapped == MAP_FAILED) {
        ::munmap(target, length);
        throw std::bad_alloc();
    }
    askForLargePages(target, length);
    return target;
}

// The memory at `base` (null: none yet) of `old` bytes grown to `length`.
char* resized(char* base, std::size_t old, std::size_t length) {
    if (length <= HeapUpTo) {
        void* grown = std::realloc(base, length);
        if (grown == nullptr) throw std::bad_alloc();
        return static_cast<char*>(grown);
    }
    if (base != nullptr && headOf(base).mapped) return mapping(base, old, length);
    char* mapped = mapping(nullptr, 0, length);
    if (base != nullptr) {
        std::memcpy(mapped, base, old);
        std::free(base);
    }
    return mapped;
}

// A large mapping of which `used` bytes hold the header and values, cut to
// them: the values in its last, partly used 2 MiB page move to small pages
// (a copy of under 2 MiB), so that the large page, written in part, and
// the room after it go back to the system. Where the system refuses, the
// mapping stays as it is.
void fitToValues(char* base, std::size_t used) noexcept {
    const std::size_t length = headOf(base).length;
    if (!headOf(base).mapped) return;
    const std::size_t whole = used & ~(LargePage - 1);
    const std::size_t tail = roundUp(used, Page) - whole;
    char* last = base + whole;
    if (tail > 0) {
        void* small = ::mmap(nullptr, tail, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (small == MAP_FAILED) return;
        std::memcpy(small, last, used - whole);
        if (::mremap(small, tail, tail, MREMAP_MAYMOVE | MREMAP_FIXED, last) == MAP_FAILED) {
            ::munmap(small, tail);
            return;
        }
    }
    if (length > whole + tail) ::munmap(last + tail, length - whole - tail);
    headOf(base).length = whole + tail;
}

void release(void* values) noexcept {
    char* base = baseOf(static_cast<double*>(values));
    if (headOf(base).mapped)
        ::munmap(base, headOf(base).length);
    else
        std::free(base);
}

}  // namespace

ColumnBuilder::ColumnBuilder(ColumnBuilder&& other) noexcept
    : values_(std::exchange(other.values_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      room_(std::exchange(other.room_, 0)) {}

ColumnBuilder::~ColumnBuilder() {
    if (values_ != nullptr) release(values_);
}

void ColumnBuilder::grow(std::size_t count) {
    char* base = values_ == nullptr ? nullptr : baseOf(values_);
    const std::size_t old = base == nullptr ? 0 : headOf(base).length;
    const std::size_t length = lengthFor(count, std::max(2 * old, FirstLength));
    base = resized(base, old, length);
    headOf(base) = Head{length, length > HeapUpTo};
    values_ = reinterpret_cast<double*>(base + Header);
    room_ = (length - Header) / sizeof(double);
}

ResultArray<double> ColumnBuilder::take() {
    if (values_ != nullptr) fitToValues(baseOf(values_), Header + size_ * sizeof(double));
    ResultArray<double> column(std::exchange(values_, nullptr), std::exchange(size_, 0), release);
    room_ = 0;
    return column;
}

}  // namespace quillet::columns
