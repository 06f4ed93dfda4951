/*
 * Runs the channel power computation on the host's inputs: Pxx and f are borrowed from host
 * buffers, and the five reserved result buffers pass to new host arrays.
 */
#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "gateway/adapters/spectrum_imports.h"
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

    const Band band = importBand(&ctx, in, Pxx, f);

    computeChannelPower(&ctx, Pxx, f, band.f1, band.f2, results);

    // The extents are read here, after the computation, so an extent it changed from the initial 1
    // x 1 shows in the host array.
    for (int i = 0; i < 5; ++i) out[i] = exportSized(results[i]);
    dynArrayFree(&f);
    dynArrayFree(&Pxx);
    qrt_heapStackLeave();
}

}  // namespace quillet
