/* The module's three exported functions, with C linkage: what a host calls.
 * gateway/exports.map keeps every other symbol of the plug-in local. */
#pragma once

#include <stdint.h>

#include "runtime/host_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QUILLET_EXPORT __attribute__((visibility("default")))

/* The gateway: runs the entry point named by inHandles[0] on the inputs after
 * it and hands its results to the host. */
QUILLET_EXPORT void xavFunction(int32_t outCount, qrt_HostArray** outSlots, int32_t inCount,
                                qrt_HostArray** inHandles);
/* A new host record describing the module and its entry points. */
QUILLET_EXPORT qrt_HostArray* vekrtXavFcnProperties(void);
/* The host release the module was built for and the interface version it targets. */
QUILLET_EXPORT void xavfilerequiredapiversion(uint32_t* buildRelease, uint32_t* interfaceVersion);

#ifdef __cplusplus
}  // extern "C"
#endif
