/*
 * Carries one BilevelMetrics call from host arrays to the computation and back. Results reach the
 * host in three ways: the state levels through a private copy of the input, three fixed-length
 * rows through buffers reserved up front, and the measure lines through a DynArray sized by the
 * computation.
 */
#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "runtime/runtime_checks.h"
#include "measure/src/BilevelMetrics.h"

namespace quillet {

void bilevelMetricsAdapter(const CallContext* caller, HostArray* const* in, HostArray** out) {
    const CallContext ctx{QUILLET_SITE("BilevelMetrics"), caller->root, nullptr};
    qrt_heapStackEnter();
    // These lengths must match the ones given to exportFixed below, where each buffer becomes a 1
    // x N row.
    double* result2 = reserveResult(&ctx, bilevel_row::TransitionsSize);
    double* result3 = reserveResult(&ctx, bilevel_row::AberrationsSize);
    double* result4 = reserveResult(&ctx, bilevel_row::CyclesSize);
    DynArray<double>* x = nullptr;
    DynArray<double>* t = nullptr;
    DynArray<MeasureLine>* measureLines = nullptr;
    dynArrayInit(&ctx, &x, 1, true);
    dynArrayInit(&ctx, &t, 1, true);
    dynArrayInit(&ctx, &measureLines, 2, true);

    // stateLevels is returned as result 1: the computation writes into a
    // private copy, never into the caller's array.
    HostArray* stateLevelsArray = qrt_protectArray(in[3]);

    BilevelSettings settings{};
    importColumn(&ctx, in[0], "x", x);
    importColumn(&ctx, in[1], "t", t);
    settings.enableAutoLevel = importLogical(&ctx, in[2], "enableAutoLevel");
    // The pointer is not const because BilevelMetrics writes the levels through it; the same two
    // elements become the first result.
    double* stateLevels = importPrivateFixed(&ctx, stateLevelsArray, "stateLevels", 2);
    settings.pctTol = importScalar(&ctx, in[4], "pctTol");
    settings.pctRefLevels = importFixed(&ctx, in[5], "pctRefLevels", 3);
    settings.settlingSeekDuration = importScalar(&ctx, in[6], "settlingSeekDuration");
    settings.xLim = importFixed(&ctx, in[7], "xLim", 2);
    settings.enableAberrations = importLogical(&ctx, in[8], "enableAberrations");
    settings.enableCycles = importLogical(&ctx, in[9], "enableCycles");
    settings.enableMeasureLines = importLogical(&ctx, in[10], "enableMeasureLines");
    settings.numMeasLines = importScalar(&ctx, in[11], "numMeasLines");

    BilevelMetrics(&ctx, x, t, stateLevels, settings, result2, result3, result4, measureLines);

    // Attaches the computed levels to the protected array, then sets its shape to 1 x 2, so the
    // result is a row even when the input was a column. Both must be done before the array is
    // handed out as a result.
    qrt_setArrayData(stateLevelsArray, stateLevels);
    const int32_t rowOfTwo[2] = {1, 2};
    qrt_setArrayDimensions(stateLevelsArray, 2, rowOfTwo);
    out[0] = qrt_assignArray(stateLevelsArray);
    out[1] = exportFixed(result2, 1, bilevel_row::TransitionsSize);
    out[2] = exportFixed(result3, 1, bilevel_row::AberrationsSize);
    out[3] = exportFixed(result4, 1, bilevel_row::CyclesSize);
    // Has to come before the frees, which end the life of measureLines.
    out[4] = exportMeasureLines(&ctx, measureLines);
    dynArrayFree(&measureLines);
    dynArrayFree(&t);
    dynArrayFree(&x);
    qrt_heapStackLeave();
}

}  // namespace quillet
