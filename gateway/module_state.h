// Module-wide state kept by the gateway between its own steps of a call.
#pragma once

#include "runtime/host_runtime.h"

namespace quillet {

extern RootContext* rootContext;

void moduleInitialize();
void moduleTerminate();
void moduleAtExit();

}  // namespace quillet
