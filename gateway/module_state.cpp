#include "gateway/module_state.h"

#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

ModuleContextRecord moduleContextRecord{
    true, false, rt::RuntimeVersion, nullptr, "quillet", nullptr, false, {0, 0, 0, 0}, nullptr,
};

}  // namespace

RootContext* rootContext = nullptr;
// Set again by every moduleInitialize; starts at the host's flag so that kernels
// run outside a gateway call can poll too.
volatile uint8_t* interruptFlag = rt::interruptFlagAddress();

void moduleInitialize() {
    rootContext = rt::createRootContext(&moduleContextRecord, 1);
    interruptFlag = rt::interruptFlagAddress();
    rt::clearAllocCount();
    rt::enterRuntimeStack(rootContext);
    rt::firstTimeInit(rootContext);
}

void moduleTerminate() {
    rt::leaveRuntimeStack(rootContext);
    rt::destroyRootContext(rootContext);
    rootContext = nullptr;
}

void moduleAtExit() {
    rootContext = rt::createRootContext(&moduleContextRecord, 1);
    rt::enterRuntimeStack(rootContext);
    rt::leaveRuntimeStack(rootContext);
    rt::destroyRootContext(rootContext);
    rootContext = nullptr;
}

}  // namespace quillet
