#include "gateway/module_state.h"

#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// One record for every thread's calls: the host only reads it, and writes
// its first-time flags once.
ModuleContextRecord moduleContextRecord{
    true, false, QRT_RUNTIME_VERSION, nullptr, "quillet", nullptr, false, {0, 0, 0, 0}, nullptr,
};

// Per thread: the host runs calls of several threads side by side, each
// call on one thread from start to end, so a thread's root context and the
// flag of its calls are the module-wide state of the call it runs.
thread_local RootContext* rootContext = nullptr;

}  // namespace

// Set again by every moduleInitialize; starts at the host's flag for the
// thread, so that kernels run outside a gateway call can poll too.
thread_local uint8_t* interruptFlag = qrt_interruptFlagAddress();

RootContext* threadRootContext() { return rootContext; }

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
