#include "gateway/module_state.h"

#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

ModuleContextRecord moduleContextRecord{
    true, false, QRT_RUNTIME_VERSION, nullptr, "quillet", nullptr, false, {0, 0, 0, 0}, nullptr,
};

}  // namespace

RootContext* rootContext = nullptr;
// Set again by every moduleInitialize; starts at the host's flag so that kernels
// run outside a gateway call can poll too.
uint8_t* interruptFlag = qrt_interruptFlagAddress();

void moduleInitialize() {
    rootContext = qrt_createRootContext(&moduleContextRecord, 1);
    interruptFlag = qrt_interruptFlagAddress();
    qrt_clearAllocCount();
    qrt_enterRuntimeStack(rootContext);
    qrt_firstTimeInit(rootContext);
}

void moduleTerminate() {
    qrt_leaveRuntimeStack(rootContext);
    qrt_destroyRootContext(rootContext);
    rootContext = nullptr;
}

void moduleAtExit() {
    rootContext = qrt_createRootContext(&moduleContextRecord, 1);
    qrt_enterRuntimeStack(rootContext);
    qrt_leaveRuntimeStack(rootContext);
    qrt_destroyRootContext(rootContext);
    rootContext = nullptr;
}

}  // namespace quillet
