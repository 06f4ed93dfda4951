#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "runtime/runtime_checks.h"
#include "measure/src/OBW.h"

namespace quillet {

void obwAdapter(const CallContext* caller, HostArray* const* in, HostArray** out) {
    const CallContext ctx{QUILLET_SITE("OBW"), caller->root, nullptr};
    qrt_heapStackEnter();
    SizedResult power{reserveResult(&ctx, 1), {1, 1}};
    DynArray<double>* Pxx = nullptr;
    DynArray<double>* f = nullptr;
    dynArrayInit(&ctx, &Pxx, 1, true);
    dynArrayInit(&ctx, &f, 1, true);

    importColumn(&ctx, in[0], "Pxx", Pxx);
    importColumn(&ctx, in[1], "f", f);
    const double f1 = importScalar(&ctx, in[2], "f1");
    const double f2 = importScalar(&ctx, in[3], "f2");
    const double pctObw = importScalar(&ctx, in[4], "pctObw");

    double fLow = 0.0;
    double fHigh = 0.0;
    OBW(&ctx, Pxx, f, f1, f2, pctObw, &power, &fLow, &fHigh);

    out[0] = exportSized(power);
    out[1] = exportScalar(fLow);
    out[2] = exportScalar(fHigh);
    dynArrayFree(&f);
    dynArrayFree(&Pxx);
    qrt_heapStackLeave();
}

}  // namespace quillet
