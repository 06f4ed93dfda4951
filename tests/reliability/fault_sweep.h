// Driving a call into a fault at each point where it can meet one: the
// k-th block of the host allocator, the k-th operator new, or a break at
// the k-th interrupt poll, for k = 1, 2, ... until the call runs without
// meeting the fault.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "reliability/entry_point_cases.h"

namespace quillet::test {

struct Fault {
    const char* name;
    void (*arm)(int64_t k);  // 0 disarms
    bool (*fired)();
    const char* identifier;  // what a call the fault ends raises
};

extern const Fault hostAllocationFault;
extern const Fault operatorNewFault;
extern const Fault interruptFault;

// Sweeps k for the case with its inputs owned by the host. Every call the
// fault ends must raise the fault's identifier as a CallError, give back every block it took, its result buffers too, and leave the
// inputs' bytes as they were; after each, a call without the fault must
// give the bytes of a call made before the sweep, or raise `identifier` as
// that call did. Returns the number of calls the fault ended.
int64_t sweepFault(const EntryCase& c, const Fault& fault);

// The entry point a parameterised test runs for, as its name.
inline std::string entryName(const ::testing::TestParamInfo<const char*>& entry) { return entry.param; }

}  // namespace quillet::test
