/*
 * Runs one entry point for the gateway: it checks the counts, copies the handles into fixed slots,
 * calls the adapter, hands back the results and ends the module's call state. The gateway must
 * have called moduleInitialize first, since the root context comes from there.
 */
#include "gateway/entry_points.h"
#include "gateway/module_state.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// The shim's slot arrays; every entry point's counts must fit them.
constexpr int32_t MaxInputs = 12;
constexpr int32_t MaxOutputs = 8;
// Both limits are met exactly, by the 12 inputs of BilevelMetrics and the 8 results of Statistics,
// so a larger entry fails to compile until a constant grows.
static_assert(largestInputCount() <= MaxInputs, "an entry point has more inputs than the shim's slots");
static_assert(largestOutputCount() <= MaxOutputs, "an entry point has more results than the shim's slots");

}  // namespace

void runEntryShim(const EntryPoint& entry, int32_t outCount, int32_t count, HostArray* const* handles) {
    const SiteRecord site{entry.name, entry.name, __FILE__, __LINE__, 0};
    const CallContext ctx{&site, threadRootContext(), nullptr};
    if (count != entry.inputCount) {
        const MessageArg args[2] = {messageInt(entry.inputCount), messageString(entry.name)};
        qrt_raiseError(&ctx, ctx.site, msg::WrongNumberOfInputs, 2, args);
    }
    if (outCount > entry.outputCount) {
        const MessageArg arg = messageString(entry.name);
        qrt_raiseError(&ctx, ctx.site, msg::TooManyOutputArguments, 1, &arg);
    }
    HostArray* inputs[MaxInputs];
    for (int32_t i = 0; i < count; ++i) {
        inputs[i] = handles[i];
        pollInterruptFlag(&ctx);
    }
    HostArray* outputs[MaxOutputs] = {};
    entry.adapter(&ctx, inputs, outputs);
    qrt_returnArrays(outCount > 1 ? outCount : 1, outputs);
    // Last, because it destroys the root context that ctx points to.
    moduleTerminate();
}

}  // namespace quillet
