#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "runtime/runtime_checks.h"
#include "measure/src/computeChannelPower.h"

namespace quillet {

void channelPowerAdapter(const CallContext* caller, HostArray* const* in, HostArray** out) {
    const CallContext ctx{QUILLET_SITE("computeChannelPower"), caller->root, nullptr};
    qrt_heapStackEnter();
    SizedResult results[5];
    for (SizedResult& result : results) result = SizedResult{reserveResult(&ctx, 1), {1, 1}};
    DynArray<double>* Pxx = nullptr;
    DynArray<double>* f = nullptr;
    dynArrayInit(&ctx, &Pxx, 1, true);
    dynArrayInit(&ctx, &f, 1, true);

    importColumn(&ctx, in[0], "Pxx", Pxx);
    importColumn(&ctx, in[1], "f", f);
    const double f1 = importScalar(&ctx, in[2], "f1");
    const double f2 = importScalar(&ctx, in[3], "f2");

    computeChannelPower(&ctx, Pxx, f, f1, f2, results);

    for (int i = 0; i < 5; ++i) out[i] = exportSized(results[i]);
    dynArrayFree(&f);
    dynArrayFree(&Pxx);
    qrt_heapStackLeave();
}

}  // namespace quillet
