// The gateway and the interface version; the properties record is in
// properties.cpp.
#include "gateway/exports.h"

#include "gateway/entry_points.h"
#include "gateway/module_state.h"
#include "runtime/runtime_checks.h"

using quillet::HostArray;

extern "C" {

void xavFunction(int32_t outCount, HostArray** outSlots, int32_t inCount, HostArray** inHandles) {
    (void)outSlots;  // our results reach the host through qrt_returnArrays
    using namespace quillet;
    qrt_registerAtExit(&moduleAtExit);
    moduleInitialize();
    const CallContext ctx{QUILLET_SITE("xavFunction"), threadRootContext(), nullptr};
    const int32_t index = qrt_resolveEntryPoint(&ctx, inCount, inHandles, entryPointNames.data(), EntryPointCount);
    if (index < 0 || index >= EntryPointCount) return;
    runEntryShim(entryPointTable[index], outCount, inCount - 1, inHandles + 1);
}

void xavfilerequiredapiversion(uint32_t* buildRelease, uint32_t* interfaceVersion) {
    *buildRelease = QRT_BUILD_RELEASE;
    *interfaceVersion = QRT_INTERFACE_VERSION;
}

}  // extern "C"
