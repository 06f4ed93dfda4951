/*
 * Runs OBW on the borrowed columns Pxx and f, the band's edges and pctObw, and exports one sized
 * result and two scalars.
 */
#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "gateway/adapters/spectrum_imports.h"
#include "runtime/runtime_checks.h"
#include "measure/src/OBW.h"

namespace quillet {

void obwAdapter(const CallContext* caller, HostArray* const* in, HostArray** out) {
    const CallContext ctx{QUILLET_SITE("OBW"), caller->root, nullptr};
    qrt_heapStackEnter();
    // power keeps its extents beside the buffer, and exportSized reads them after the computation,
    // so they need not stay 1 x 1; fLow and fHigh always leave as scalars.
    SizedResult power{reserveResult(&ctx, 1), {1, 1}};
    DynArray<double>* Pxx = nullptr;
    DynArray<double>* f = nullptr;
    dynArrayInit(&ctx, &Pxx, 1, true);
    dynArrayInit(&ctx, &f, 1, true);

    const Band band = importBand(&ctx, in, Pxx, f);
    const double pctObw = importScalar(&ctx, in[4], "pctObw");

    double fLow = 0.0;
    double fHigh = 0.0;
    OBW(&ctx, Pxx, f, band.f1, band.f2, pctObw, &power, &fLow, &fHigh);

    out[0] = exportSized(power);
    out[1] = exportScalar(fLow);
    out[2] = exportScalar(fHigh);
    dynArrayFree(&f);
    dynArrayFree(&Pxx);
    qrt_heapStackLeave();
}

}  // namespace quillet
