// One record per thread that uses the host, in a list that only grows:
// records are never freed, and a thread that ends leaves its record to the
// next new thread. Walking the list takes only atomic loads, so a signal
// handler may do it.
#include <atomic>

#include "host/host_internal.h"

namespace quillet::host {
namespace {

std::atomic<ThreadRecord*> firstRecord{nullptr};

ThreadRecord* claimRecord() {
    for (ThreadRecord* record = firstRecord.load(std::memory_order_acquire); record != nullptr; record = record->next) {
        bool free = false;
        if (record->inUse.compare_exchange_strong(free, true, std::memory_order_acquire)) return record;
    }
    auto* record = new ThreadRecord;
    record->inUse.store(true, std::memory_order_relaxed);
    record->next = firstRecord.load(std::memory_order_relaxed);
    while (!firstRecord.compare_exchange_weak(record->next, record, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return record;
}

// Holds the thread's record and gives it back when the thread ends. The
// counters stay as they are (the totals are sums over every record); the
// listener is dropped.
struct RecordHolder {
    ThreadRecord* record = claimRecord();
    ~RecordHolder() {
        record->listener.store(nullptr);
        record->inUse.store(false, std::memory_order_release);
    }
};

}  // namespace

ThreadRecord& thisThread() {
    thread_local RecordHolder holder;
    return *holder.record;
}

ThreadRecord* firstThreadRecord() { return firstRecord.load(std::memory_order_acquire); }

void requestInterrupt() {
    for (ThreadRecord* record = firstThreadRecord(); record != nullptr; record = record->next)
        __atomic_store_n(&record->interruptFlag, uint8_t{1}, __ATOMIC_RELAXED);
}

void requestInterrupt(const void* listener) {
    if (listener == nullptr) return;
    for (ThreadRecord* record = firstThreadRecord(); record != nullptr; record = record->next)
        if (record->listener.load() == listener) __atomic_store_n(&record->interruptFlag, uint8_t{1}, __ATOMIC_RELAXED);
}

void listenForInterrupts(const void* listener) { thisThread().listener.store(listener); }

}  // namespace quillet::host
