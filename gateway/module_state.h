// Module-wide state kept by the gateway between its own steps of a call, one
// for each thread that calls.
#pragma once

#include "runtime/host_runtime.h"

namespace quillet {

// The root context of the call this thread runs.
RootContext* threadRootContext();

void moduleInitialize();
void moduleTerminate();
void moduleAtExit();

}  // namespace quillet
