/*
 * Carries one ACPR call from host arrays to the computation and back: columns go into DynArrays,
 * scalars into AcprSettings, and the main power and the ratios come out as the two results. The
 * DynArrays live between entering and leaving the heap stack.
 */
#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "runtime/runtime_checks.h"
#include "measure/src/ACPR.h"

namespace quillet {

void acprAdapter(const CallContext* caller, HostArray* const* in, HostArray** out) {
    const CallContext ctx{QUILLET_SITE("ACPR"), caller->root, nullptr};
    qrt_heapStackEnter();
    DynArray<double>* Pxx = nullptr;
    DynArray<double>* f = nullptr;
    DynArray<double>* offsets = nullptr;
    DynArray<double>* ratios = nullptr;
    dynArrayInit(&ctx, &Pxx, 1, true);
    dynArrayInit(&ctx, &f, 1, true);
    dynArrayInit(&ctx, &offsets, 1, true);
    dynArrayInit(&ctx, &ratios, 2, true);

    AcprSettings settings{};
    // Imports follow argument order, so with several bad inputs the earliest is checked first.
    importColumn(&ctx, in[0], "Pxx", Pxx);
    importColumn(&ctx, in[1], "f", f);
    settings.chanCtr = importScalar(&ctx, in[2], "chanCtr");
    importColumn(&ctx, in[3], "offsets", offsets);
    settings.nOffsets = importScalar(&ctx, in[4], "nOffsets");
    settings.adjWidth = importScalar(&ctx, in[5], "adjWidth");
    settings.filtShape = importScalar(&ctx, in[6], "filtShape");
    settings.filtCoeff = importScalar(&ctx, in[7], "filtCoeff");
    settings.chanWidth = importScalar(&ctx, in[8], "chanWidth");

    double mainPower = 0.0;
    ACPR(&ctx, Pxx, f, offsets, settings, &mainPower, ratios);

    out[0] = exportScalar(mainPower);
    // The ratios must be exported before their DynArray is freed below; the arrays are then freed
    // in reverse order of their setup.
    out[1] = exportMatrix(&ctx, ratios);
    dynArrayFree(&ratios);
    dynArrayFree(&offsets);
    dynArrayFree(&f);
    dynArrayFree(&Pxx);
    qrt_heapStackLeave();
}

}  // namespace quillet
