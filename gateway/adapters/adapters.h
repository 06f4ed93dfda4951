// One adapter per entry point: imports and checks every input in argument
// order, runs the computation once and exports every result.
#pragma once

#include "runtime/host_runtime.h"

namespace quillet {

void findPeaksAdapter(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);
void bilevelMetricsAdapter(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);
void channelPowerAdapter(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);
void obwAdapter(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);
void acprAdapter(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);
void harmonicDistortionAdapter(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);
void imodDistortionAdapter(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);
void statisticsAdapter(const CallContext* ctx, HostArray* const* inputs, HostArray** outputs);

}  // namespace quillet
