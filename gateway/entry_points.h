// The table of the eight entry points: name, exact input count (after the
// name), largest result count, and the adapter that runs it. The resolver's
// name list, the shims and the properties record all read it.
#pragma once

#include <array>
#include <cstdint>

#include "gateway/adapters/adapters.h"
#include "runtime/host_runtime.h"

namespace quillet {

using EntryAdapter = void (*)(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);

struct EntryPoint {
    const char* name;
    int32_t inputCount;
    int32_t outputCount;
    EntryAdapter adapter;
};

inline constexpr EntryPoint entryPointTable[] = {
    {"FindPeaks", 11, 2, &findPeaksAdapter},
    {"BilevelMetrics", 12, 5, &bilevelMetricsAdapter},
    {"computeChannelPower", 4, 5, &channelPowerAdapter},
    {"OBW", 5, 3, &obwAdapter},
    {"ACPR", 9, 2, &acprAdapter},
    {"HarmonicDistortion", 7, 6, &harmonicDistortionAdapter},
    {"ImodDistortion", 6, 5, &imodDistortionAdapter},
    {"Statistics", 2, 8, &statisticsAdapter},
};

inline constexpr int32_t EntryPointCount = static_cast<int32_t>(std::size(entryPointTable));

// The names in table order, as the host's resolver takes them.
inline constexpr std::array<const char*, EntryPointCount> entryPointNames = [] {
    std::array<const char*, EntryPointCount> names{};
    for (int32_t i = 0; i < EntryPointCount; ++i) names[static_cast<size_t>(i)] = entryPointTable[i].name;
    return names;
}();

// The largest input and result counts of any entry point.
inline constexpr int32_t largestInputCount() {
    int32_t largest = 0;
    for (const EntryPoint& entry : entryPointTable) largest = entry.inputCount > largest ? entry.inputCount : largest;
    return largest;
}
inline constexpr int32_t largestOutputCount() {
    int32_t largest = 0;
    for (const EntryPoint& entry : entryPointTable) largest = entry.outputCount > largest ? entry.outputCount : largest;
    return largest;
}

// The shim of one entry point: checks the counts (inputs first), copies the
// handles, runs the adapter and returns max(outCount, 1) results.
void runEntryShim(const EntryPoint& entry, int32_t outCount, int32_t count, HostArray* const* handles);

}  // namespace quillet
