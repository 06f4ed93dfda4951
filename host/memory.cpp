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
// all back. Kept blocks are free as far as the counters go. The bounds take
// the instants of a record of 1e8 samples (800 MB), which a measurement with
// a sample interval makes on every call.
//
// Every thread allocates and frees with no lock: the counters are the
// thread's own (ThreadRecord; the totals are their sums), the small blocks
// kept for reuse are the thread's own, and the kept large blocks, shared by
// all threads so that the bounds hold for the process, sit in slots that a
// thread takes or fills with one compare-and-swap and never waits for.
// Blocks the host program took out of its result arrays (takeDoubleData)
// come back through returnTakenBlock from any thread and are kept or freed
// like any other.
//
// Small blocks (at most kSmallMaxBytes) are kept as well, up to
// kSmallPerClass per size class of 16 bytes and thread, each list threaded
// through its free blocks: a small call makes some 280 of them, a hundred
// alive at once (80 of one class: 16 doubles, the first room of an array),
// and the system allocator costs more than the rest of a small call. The
// address sanitizer build keeps none, so that it sees every use after a free.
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


// A slot of a kept block. Only the thread that moved it from Empty or Full
// to Busy writes its fields; it then publishes them with the state.
enum SlotState : int { Empty, Busy, Full };
struct KeptSlot {
    std::atomic<int> state{Empty};
    std::atomic<void*> raw{nullptr};
    std::atomic<size_t> bytes{0};
    std::atomic<uint64_t> age{0};  // when it was kept: the oldest leaves first
};
KeptSlot kept[kKeptBlocks];
// The bytes of the full slots and of the blocks being put into one.
std::atomic<size_t> keptTotal{0};
std::atomic<uint64_t> keptAges{0};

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
constexpr int kSmallPerClass = 128;
#endif
constexpr size_t kSmallClassBytes = 16;
constexpr size_t kSmallMaxBytes = 256;
constexpr size_t kSmallClasses = kSmallMaxBytes / kSmallClassBytes + 1;

// What the allocator keeps for one thread, found with one thread-local
// look-up: its spare small blocks by class (class c holds blocks of c * 16
// bytes after the header, for requests of (c - 1) * 16 + 1 to c * 16 bytes;
// a spare block holds the next one's address),
// its counters and the faults injected into its own calls. It ends with the
// thread: a block freed later still (by the end of another thread-local
// object) goes straight back to the system.
struct ThreadMemory {
    ThreadRecord* record = &thisThread();
    void* spare[kSmallClasses] = {};
    int count[kSmallClasses] = {};
    int64_t failCountdown = 0;
    bool failureFired = false;
    int64_t hostFailCountdown = 0;
    bool hostFailureFired = false;
    bool ended = false;

    void releaseSmall() {
        for (size_t c = 0; c < kSmallClasses; ++c) {
            while (spare[c] != nullptr) std::free(popSpare(c));
        }
    }
    void* popSpare(size_t c) {
        void* raw = spare[c];
        std::memcpy(&spare[c], raw, sizeof(void*));
        --count[c];
        return raw;
    }
    void pushSpare(size_t c, void* raw) {
        std::memcpy(raw, &spare[c], sizeof(void*));
        spare[c] = raw;
        ++count[c];
    }
    // The record stays the thread's while this lives (it was claimed first).
    ThreadRecord& counters() { return ended ? thisThread() : *record; }
    ~ThreadMemory() {
        releaseSmall();
        ended = true;
    }
};

ThreadMemory& threadMemory() { return threadOwn<ThreadMemory>(); }

bool isSmall(size_t bytes) { return kSmallPerClass > 0 && bytes <= kSmallMaxBytes; }
size_t smallClass(size_t bytes) { return (bytes + kSmallClassBytes - 1) / kSmallClassBytes; }

// A spare block of the class of `bytes`, or a new one; not cleared.
void* takeSmall(ThreadMemory& memory, size_t bytes) {
    const size_t c = smallClass(bytes);
    if (memory.spare[c] == nullptr) return std::malloc(c * kSmallClassBytes + kHeader);
    return memory.popSpare(c);
}

void keepSmall(ThreadMemory& memory, void* raw, size_t bytes) {
    const size_t c = smallClass(bytes);
    if (memory.ended || memory.count[c] == kSmallPerClass) {
        std::free(raw);
        return;
    }
    memory.pushSpare(c, raw);
}

// Moves a slot from `from` to Busy: true when this thread now holds it.
bool holdSlot(KeptSlot& slot, int from) {
    return slot.state.compare_exchange_strong(from, Busy, std::memory_order_acquire, std::memory_order_relaxed);
}

// Empties a slot this thread holds and gives its block back to the system.
void freeHeldSlot(KeptSlot& slot) {
    void* raw = slot.raw.load(std::memory_order_relaxed);
    const size_t bytes = slot.bytes.load(std::memory_order_relaxed);
    slot.state.store(Empty, std::memory_order_release);
    keptTotal.fetch_sub(bytes, std::memory_order_relaxed);
    systemFree(raw, bytes);
}

// Gives the oldest kept block back to the system; false when no slot is full.
bool freeOldestKept() {
    for (;;) {
        KeptSlot* oldest = nullptr;
        for (KeptSlot& slot : kept) {
            if (slot.state.load(std::memory_order_acquire) != Full) continue;
            if (oldest == nullptr || slot.age.load(std::memory_order_relaxed) < oldest->age.load(std::memory_order_relaxed))
                oldest = &slot;
        }
        if (oldest == nullptr) return false;
        if (!holdSlot(*oldest, Full)) continue;  // taken by another thread meanwhile: look again
        freeHeldSlot(*oldest);
        return true;
    }
}

// The newest kept block of exactly `bytes`, taken out of the kept set; null
// if none.
void* takeKept(size_t bytes) {
    for (;;) {
        KeptSlot* newest = nullptr;
        for (KeptSlot& slot : kept) {
            if (slot.state.load(std::memory_order_acquire) != Full) continue;
            if (slot.bytes.load(std::memory_order_relaxed) != bytes) continue;
            if (newest == nullptr || slot.age.load(std::memory_order_relaxed) > newest->age.load(std::memory_order_relaxed))
                newest = &slot;
        }
        if (newest == nullptr) return nullptr;
        if (!holdSlot(*newest, Full)) continue;
        if (newest->bytes.load(std::memory_order_relaxed) != bytes) {  // refilled meanwhile
            newest->state.store(Full, std::memory_order_release);
            continue;
        }
        void* raw = newest->raw.load(std::memory_order_relaxed);
        newest->state.store(Empty, std::memory_order_release);
        keptTotal.fetch_sub(bytes, std::memory_order_relaxed);
        return raw;
    }
}

// Room for `bytes` more under the total, the oldest blocks leaving for it;
// false when blocks that other threads are putting in take all of it.
bool reserveKept(size_t bytes) {
    size_t total = keptTotal.load(std::memory_order_relaxed);
    for (;;) {
        if (total + bytes <= kKeptTotalBytes) {
            if (keptTotal.compare_exchange_weak(total, total + bytes, std::memory_order_relaxed)) return true;
            continue;
        }
        if (!freeOldestKept()) return false;
        total = keptTotal.load(std::memory_order_relaxed);
    }
}

void keep(void* raw, size_t bytes) {
    if (!reserveKept(bytes)) {
        systemFree(raw, bytes);
        return;
    }
    for (;;) {
        for (KeptSlot& slot : kept) {
            if (!holdSlot(slot, Empty)) continue;
            slot.raw.store(raw, std::memory_order_relaxed);
            slot.bytes.store(bytes, std::memory_order_relaxed);
            slot.age.store(keptAges.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
            slot.state.store(Full, std::memory_order_release);
            return;
        }
        if (!freeOldestKept()) {  // every slot busy in other threads
            keptTotal.fetch_sub(bytes, std::memory_order_relaxed);
            systemFree(raw, bytes);
            return;
        }
    }
}

void* systemAlloc(ThreadMemory& memory, size_t bytes, bool zero) {
    if (isSmall(bytes)) {
        void* raw = takeSmall(memory, bytes);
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
void retire(ThreadMemory& memory, void* raw, size_t bytes) {
    if (isSmall(bytes)) {
        keepSmall(memory, raw, bytes);
    } else if (keepable(bytes)) {
        keep(raw, bytes);
    } else {
        systemFree(raw, bytes);
    }
}

// Counts the blocks of running calls only.
bool injectHostFailure(ThreadMemory& memory) {
    if (memory.hostFailCountdown == 0 || !callState().active) return false;
    if (--memory.hostFailCountdown != 0) return false;
    memory.hostFailureFired = true;
    return true;
}

bool injectFailure(ThreadMemory& memory) {
    if (memory.failCountdown == 0) return false;
    if (--memory.failCountdown != 0) return false;
    memory.failureFired = true;
    return true;
}

// Adds `change` to a counter of `record`: a load and a store when only this
// thread writes it, which costs a fraction of an atomic addition.
int64_t add(const ThreadRecord& record, std::atomic<int64_t>& counter, int64_t change) {
    if (record.shared) return counter.fetch_add(change, std::memory_order_relaxed) + change;
    const int64_t value = counter.load(std::memory_order_relaxed) + change;
    counter.store(value, std::memory_order_relaxed);
    return value;
}

// The thread's counters after it took (sign 1) or gave back (sign -1) a
// block of `bytes`.
void count(ThreadMemory& memory, int64_t sign, size_t bytes) {
    ThreadRecord& counters = memory.counters();
    add(counters, counters.liveBlocks, sign);
    const int64_t live = add(counters, counters.liveBytes, sign * static_cast<int64_t>(bytes));
    if (sign < 0) return;
    add(counters, counters.allocations, 1);
    if (live > counters.peakBytes.load(std::memory_order_relaxed))
        counters.peakBytes.store(live, std::memory_order_relaxed);
}

void* countedAllocOf(ThreadMemory& memory, size_t bytes, bool zero) {
    if (bytes > SIZE_MAX - kHeader || injectHostFailure(memory)) return nullptr;
    void* raw = systemAlloc(memory, bytes, zero);
    if (raw == nullptr) return nullptr;
    std::memcpy(raw, &bytes, sizeof bytes);
    count(memory, 1, bytes);
    return static_cast<char*>(raw) + kHeader;
}

// A module allocation: the injected failure first.
void* moduleAlloc(size_t bytes, bool zero) {
    ThreadMemory& memory = threadMemory();
    return injectFailure(memory) ? nullptr : countedAllocOf(memory, bytes, zero);
}

}  // namespace

void* countedAlloc(size_t bytes, bool zero) { return countedAllocOf(threadMemory(), bytes, zero); }

void countedFree(void* block) {
    if (block == nullptr) return;
    ThreadMemory& memory = threadMemory();
    void* raw = static_cast<char*>(block) - kHeader;
    const size_t bytes = bytesOf(raw);
    count(memory, -1, bytes);
    retire(memory, raw, bytes);
}

void uncount(void* block) {
    if (block == nullptr) return;
    count(threadMemory(), -1, bytesOf(static_cast<char*>(block) - kHeader));
}

void returnTakenBlock(void* block) noexcept {
    if (block == nullptr) return;
    void* raw = static_cast<char*>(block) - kHeader;
    retire(threadMemory(), raw, bytesOf(raw));
}

void* takeBlock(size_t bytes) {
    void* block = countedAlloc(bytes, false);
    uncount(block);
    return block;
}

void releaseKeptBlocks() {
    for (KeptSlot& slot : kept)
        if (holdSlot(slot, Full)) freeHeldSlot(slot);
    threadMemory().releaseSmall();
}

AllocationStats allocationStats() {
    AllocationStats total{};
    for (const ThreadRecord* record = firstThreadRecord(); record != nullptr; record = record->next) {
        total.allocations += record->allocations.load(std::memory_order_relaxed);
        total.liveBlocks += record->liveBlocks.load(std::memory_order_relaxed);
        total.liveBytes += record->liveBytes.load(std::memory_order_relaxed);
        total.peakBytes += record->peakBytes.load(std::memory_order_relaxed);
    }
    total.keptBytes = static_cast<int64_t>(keptTotal.load(std::memory_order_relaxed));
    return total;
}

void resetPeak() {
    for (ThreadRecord* record = firstThreadRecord(); record != nullptr; record = record->next)
        record->peakBytes.store(record->liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void failModuleAllocationAt(int64_t k) {
    threadMemory().failCountdown = k;
    threadMemory().failureFired = false;
}
bool injectedFailureFired() { return threadMemory().failureFired; }

void failHostAllocationAt(int64_t k) {
    threadMemory().hostFailCountdown = k;
    threadMemory().hostFailureFired = false;
}
bool injectedHostFailureFired() { return threadMemory().hostFailureFired; }

}  // namespace host

extern "C" {

void* qrt_hostMalloc(size_t bytes) { return host::moduleAlloc(bytes, false); }

void* qrt_hostCalloc(size_t count, size_t elementBytes) {
    if (elementBytes != 0 && count > SIZE_MAX / elementBytes) return nullptr;
    return host::moduleAlloc(count * elementBytes, true);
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
