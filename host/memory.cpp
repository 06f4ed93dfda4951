// The host allocator: every block carries its size so that the host can
// count live bytes and their high-water mark; the k-th module allocation, or
// the k-th block of any kind a call takes, can be made to fail so that every
// allocation point can be driven into its failure path.
//
// Freed blocks of kKeptMinBytes to kKeptMaxBytes are kept for the next
// allocation of the same size instead of going back to the system: a fresh
// block of that size costs a page fault for every page on first touch,
// several times what clearing a kept one costs, and a host that measures
// record after record of one length frees and takes blocks of the same
// sizes call after call. At most kKeptBlocks blocks and kKeptTotalBytes
// bytes are kept, the oldest leaving first; releaseKeptBlocks gives them
// all back. Kept blocks are free as far as the counters go.
//
// Blocks the host program took out of its result arrays (takeDoubleData)
// come back through returnTakenBlock from any thread, and wait in a few
// lock-free slots until the allocator, which runs under the host program's
// lock, next takes a block or gives the kept ones back; then they are kept
// or freed like any other. With every slot full, a block goes straight back
// to the system.
//
// Small blocks (at most kSmallMaxBytes) are kept as well, a few per size
// class of 16 bytes: every call makes a dozen small host arrays, and the
// system allocator costs more than the rest of a small call. The address
// sanitizer build keeps none, so that it sees every use after a free.
//
// Large blocks (more than kLargeMinBytes) are mapped on their own, aligned to
// 2 MiB and asked to be held in 2 MiB pages: first touch then takes one page
// fault per 2 MiB instead of 512 (a fresh 32 MiB block is ready in 3 ms, not
// 25), and giving back an 800 MB block takes 3 ms instead of 0.11 s, which a
// call interrupted late would wait for. A fresh mapping is already zero.
// Up to 4 MiB malloc reuses its own pages as fast, and takes them only as
// far as they are written: a block of exactly 4 MiB, the room a doubling
// growth gives 2**19 doubles, is often written to two thirds (the peaks of
// a million samples of noise), which would fault in both of its 2 MiB pages
// whole. The address sanitizer build takes them from malloc, so that it
// sees them.
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/address_sanitizer.h"
#include "host/host_internal.h"

namespace quillet {
namespace host {
namespace {

constexpr size_t kHeader = 16;

constexpr size_t kKeptMinBytes = size_t{128} << 10;
constexpr size_t kKeptMaxBytes = size_t{256} << 20;
constexpr size_t kKeptTotalBytes = size_t{256} << 20;
constexpr int kKeptBlocks = 16;

struct KeptBlock {
    void* raw;
    size_t bytes;
};

// Oldest first.
KeptBlock kept[kKeptBlocks];
int keptCount = 0;
size_t keptTotal = 0;

bool keepable(size_t bytes) { return bytes >= kKeptMinBytes && bytes <= kKeptMaxBytes; }

#if QUILLET_ADDRESS_SANITIZER || !defined(MADV_HUGEPAGE)
bool isLarge(size_t) { return false; }
#else
constexpr size_t kLargeMinBytes = size_t{4} << 20;
bool isLarge(size_t bytes) { return bytes > kLargeMinBytes; }
#endif
constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
constexpr uintptr_t kPage = 4096;

uintptr_t roundUp(uintptr_t n, uintptr_t to) { return (n + to - 1) & ~(to - 1); }

// The mapped length of a large block of `bytes` after the header.
size_t mappedBytes(size_t bytes) { return roundUp(bytes + kHeader, kPage); }

// A block mapped at a 2 MiB boundary, its whole 2 MiB pages in large pages
// (the partial last one stays in small pages: it may be mostly unused).
void* mapLarge(size_t bytes) {
    if (bytes > SIZE_MAX - kHeader - kPage - kLargePage) return nullptr;
    const size_t length = mappedBytes(bytes);
    void* mapped = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t first = roundUp(start, kLargePage);
    if (first > start) ::munmap(mapped, first - start);
    const uintptr_t end = start + length + kLargePage;
    if (end > first + length) ::munmap(reinterpret_cast<void*>(first + length), end - (first + length));
    const size_t large = length & ~(kLargePage - 1);
    if (large > 0) ::madvise(reinterpret_cast<void*>(first), large, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(first);
}

// Gives a block back to the system; `bytes` is its size after the header.
void systemFree(void* raw, size_t bytes) {
    if (isLarge(bytes)) {
        ::munmap(raw, mappedBytes(bytes));
    } else {
        std::free(raw);
    }
}

#if QUILLET_ADDRESS_SANITIZER
constexpr int kSmallPerClass = 0;
#else
constexpr int kSmallPerClass = 32;
#endif
constexpr size_t kSmallClassBytes = 16;
constexpr size_t kSmallMaxBytes = 256;
constexpr size_t kSmallClasses = kSmallMaxBytes / kSmallClassBytes + 1;

// Spare small blocks by class: class c holds blocks of c * 16 bytes after
// the header, for requests of (c - 1) * 16 + 1 to c * 16 bytes.
struct SmallBlocks {
    void* spare[kSmallClasses][kSmallPerClass > 0 ? kSmallPerClass : 1];
    int count[kSmallClasses];
};
SmallBlocks small{};

bool isSmall(size_t bytes) { return kSmallPerClass > 0 && bytes <= kSmallMaxBytes; }
size_t smallClass(size_t bytes) { return (bytes + kSmallClassBytes - 1) / kSmallClassBytes; }

// A spare block of the class of `bytes`, or a new one; not cleared.
void* takeSmall(size_t bytes) {
    const size_t c = smallClass(bytes);
    if (small.count[c] == 0) return std::malloc(c * kSmallClassBytes + kHeader);
    return small.spare[c][--small.count[c]];
}

void keepSmall(void* raw, size_t bytes) {
    const size_t c = smallClass(bytes);
    if (small.count[c] == kSmallPerClass) {
        std::free(raw);
        return;
    }
    small.spare[c][small.count[c]++] = raw;
}

void releaseSmall() {
    for (size_t c = 0; c < kSmallClasses; ++c)
        while (small.count[c] > 0) std::free(small.spare[c][--small.count[c]]);
}

void dropKept(int index) {
    keptTotal -= kept[index].bytes;
    for (int i = index + 1; i < keptCount; ++i) kept[i - 1] = kept[i];
    --keptCount;
}

void freeOldestKept() {
    systemFree(kept[0].raw, kept[0].bytes);
    dropKept(0);
}

// A kept block of exactly `bytes`, taken out of the kept set; null if none.
void* takeKept(size_t bytes) {
    for (int i = keptCount - 1; i >= 0; --i) {
        if (kept[i].bytes != bytes) continue;
        void* raw = kept[i].raw;
        dropKept(i);
        return raw;
    }
    return nullptr;
}

void keep(void* raw, size_t bytes) {
    while (keptCount == kKeptBlocks || keptTotal + bytes > kKeptTotalBytes) freeOldestKept();
    kept[keptCount++] = {raw, bytes};
    keptTotal += bytes;
}

void* systemAlloc(size_t bytes, bool zero) {
    if (isSmall(bytes)) {
        void* raw = takeSmall(bytes);
        if (raw != nullptr && zero) std::memset(static_cast<char*>(raw) + kHeader, 0, bytes);
        return raw;
    }
    if (keepable(bytes)) {
        if (void* raw = takeKept(bytes)) {
            if (zero) std::memset(static_cast<char*>(raw) + kHeader, 0, bytes);
            return raw;
        }
    }
    if (isLarge(bytes)) return mapLarge(bytes);
    return zero ? std::calloc(1, bytes + kHeader) : std::malloc(bytes + kHeader);
}

size_t bytesOf(const void* raw) {
    size_t bytes;
    std::memcpy(&bytes, raw, sizeof bytes);
    return bytes;
}

// A block no longer in use: kept for reuse or given back to the system.
void retire(void* raw, size_t bytes) {
    if (isSmall(bytes)) {
        keepSmall(raw, bytes);
    } else if (keepable(bytes)) {
        keep(raw, bytes);
    } else {
        systemFree(raw, bytes);
    }
}

constexpr int kReturnSlots = 16;
std::atomic<void*> returnedBlocks[kReturnSlots];  // raw blocks, header first
std::atomic<int> returnedWaiting{0};

// Blocks fill the first free slots: the scan stops once it has taken as
// many as were counted waiting (a block counted later waits for the next).
void retireReturnedBlocks() {
    int waiting = returnedWaiting.load(std::memory_order_acquire);
    for (int i = 0; i < kReturnSlots && waiting > 0; ++i) {
        std::atomic<void*>& slot = returnedBlocks[i];
        if (slot.load(std::memory_order_relaxed) == nullptr) continue;
        void* raw = slot.exchange(nullptr, std::memory_order_acquire);
        if (raw == nullptr) continue;
        returnedWaiting.fetch_sub(1, std::memory_order_relaxed);
        --waiting;
        retire(raw, bytesOf(raw));
    }
}

AllocationStats stats{};
int64_t failCountdown = 0;
bool failureFired = false;

int64_t hostFailCountdown = 0;
bool hostFailureFired = false;

// Counts the blocks of running calls only.
bool injectHostFailure() {
    if (hostFailCountdown == 0 || !callState().active) return false;
    if (--hostFailCountdown != 0) return false;
    hostFailureFired = true;
    return true;
}

bool injectFailure() {
    if (failCountdown == 0) return false;
    if (--failCountdown != 0) return false;
    failureFired = true;
    return true;
}

}  // namespace

void* countedAlloc(size_t bytes, bool zero) {
    if (bytes > SIZE_MAX - kHeader || injectHostFailure()) return nullptr;
    retireReturnedBlocks();
    void* raw = systemAlloc(bytes, zero);
    if (raw == nullptr) return nullptr;
    std::memcpy(raw, &bytes, sizeof bytes);
    stats.allocations += 1;
    stats.liveBlocks += 1;
    stats.liveBytes += static_cast<int64_t>(bytes);
    if (stats.liveBytes > stats.peakBytes) stats.peakBytes = stats.liveBytes;
    return static_cast<char*>(raw) + kHeader;
}

void countedFree(void* block) {
    if (block == nullptr) return;
    void* raw = static_cast<char*>(block) - kHeader;
    const size_t bytes = bytesOf(raw);
    stats.liveBlocks -= 1;
    stats.liveBytes -= static_cast<int64_t>(bytes);
    retire(raw, bytes);
}

void uncount(void* block) {
    if (block == nullptr) return;
    stats.liveBlocks -= 1;
    stats.liveBytes -= static_cast<int64_t>(bytesOf(static_cast<char*>(block) - kHeader));
}

void returnTakenBlock(void* block) noexcept {
    if (block == nullptr) return;
    void* raw = static_cast<char*>(block) - kHeader;
    for (std::atomic<void*>& slot : returnedBlocks) {
        void* empty = nullptr;
        if (slot.compare_exchange_strong(empty, raw, std::memory_order_release, std::memory_order_relaxed)) {
            returnedWaiting.fetch_add(1, std::memory_order_release);
            return;
        }
    }
    systemFree(raw, bytesOf(raw));
}

void releaseKeptBlocks() {
    retireReturnedBlocks();
    while (keptCount > 0) freeOldestKept();
    releaseSmall();
}

AllocationStats allocationStats() {
    AllocationStats now = stats;
    now.keptBytes = static_cast<int64_t>(keptTotal);
    return now;
}
void resetPeak() { stats.peakBytes = stats.liveBytes; }

void failModuleAllocationAt(int64_t k) {
    failCountdown = k;
    failureFired = false;
}
bool injectedFailureFired() { return failureFired; }

void failHostAllocationAt(int64_t k) {
    hostFailCountdown = k;
    hostFailureFired = false;
}
bool injectedHostFailureFired() { return hostFailureFired; }

}  // namespace host

extern "C" {

void* qrt_hostMalloc(size_t bytes) {
    return host::injectFailure() ? nullptr : host::countedAlloc(bytes, false);
}

void* qrt_hostCalloc(size_t count, size_t elementBytes) {
    if (elementBytes != 0 && count > SIZE_MAX / elementBytes) return nullptr;
    return host::injectFailure() ? nullptr : host::countedAlloc(count * elementBytes, true);
}

void qrt_hostFree(void* block) { host::countedFree(block); }

void* qrt_outputMalloc(size_t bytes) {
    void* block = qrt_hostMalloc(bytes);
    if (block == nullptr) return nullptr;
    try {
        host::callState().pendingOutputs.push_back(block);
    } catch (const std::bad_alloc&) {
        host::countedFree(block);
        return nullptr;
    }
    return block;
}

}  // extern "C"
}  // namespace quillet
