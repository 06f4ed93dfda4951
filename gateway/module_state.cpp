#include "gateway/module_state.h"

#include "gateway/runtime_checks.h"

namespace quillet {
namespace {

ModuleContextRecord moduleContextRecord{
    true, false, rt::RuntimeVersion, nullptr, "quillet", nullptr, false, {0, 0, 0, 0}, nullptr,
};

}  // namespace

RootContext* rootContext = nullptr;
volatile uint8_t* interruptFlag = nullptr;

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
