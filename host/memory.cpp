// The host allocator: every block carries its size so that the host can
// count live bytes and their high-water mark; the k-th module allocation can
// be made to fail so that every allocation point can be driven into its
// failure path.
#include <cstdlib>
#include <cstring>

#include "host/host_internal.h"

namespace quillet {
namespace host {
namespace {

constexpr size_t kHeader = 16;

AllocationStats stats{};
int64_t failCountdown = 0;
bool failureFired = false;

bool injectFailure() {
    if (failCountdown == 0) return false;
    if (--failCountdown != 0) return false;
    failureFired = true;
    return true;
}

}  // namespace

void* countedAlloc(size_t bytes, bool zero) {
    void* raw = zero ? std::calloc(1, bytes + kHeader) : std::malloc(bytes + kHeader);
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
    size_t bytes;
    std::memcpy(&bytes, raw, sizeof bytes);
    stats.liveBlocks -= 1;
    stats.liveBytes -= static_cast<int64_t>(bytes);
    std::free(raw);
}

AllocationStats allocationStats() { return stats; }
void resetPeak() { stats.peakBytes = stats.liveBytes; }

void failModuleAllocationAt(int64_t k) {
    failCountdown = k;
    failureFired = false;
}
bool injectedFailureFired() { return failureFired; }

}  // namespace host

namespace rt {

void* hostMalloc(size_t bytes) {
    return host::injectFailure() ? nullptr : host::countedAlloc(bytes, false);
}

void* hostCalloc(size_t count, size_t elementBytes) {
    if (elementBytes != 0 && count > SIZE_MAX / elementBytes) return nullptr;
    return host::injectFailure() ? nullptr : host::countedAlloc(count * elementBytes, true);
}

void hostFree(void* block) { host::countedFree(block); }

void* outputMalloc(size_t bytes) {
    void* block = hostMalloc(bytes);
    if (block == nullptr) return nullptr;
    try {
        host::callState().pendingOutputs.push_back(block);
    } catch (const std::bad_alloc&) {
        host::countedFree(block);
        return nullptr;
    }
    return block;
}

}  // namespace rt
}  // namespace quillet
