// The table of the eight entry points: name, exact input count (after the
// name), largest result count, and the adapter that runs it.
#pragma once

#include <cstdint>

#include "runtime/host_runtime.h"

namespace quillet {

using EntryAdapter = void (*)(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);

struct EntryPoint {
    const char* name;
    int32_t inputCount;
    int32_t outputCount;
    EntryAdapter adapter;
};

inline constexpr int32_t EntryPointCount = 8;
extern const EntryPoint entryPointTable[EntryPointCount];
extern const char* const entryPointNames[EntryPointCount];

// The shim of one entry point: checks the counts (inputs first), copies the
// handles, runs the adapter and returns max(outCount, 1) results.
void runEntryShim(const EntryPoint& entry, int32_t outCount, int32_t count, HostArray* const* handles);

}  // namespace quillet
