/*
 * Runs Statistics on two borrowed columns and turns the fields of its one result record into eight
 * host scalars.
 */
#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "runtime/runtime_checks.h"
#include "measure/src/Statistics.h"

namespace quillet {

void statisticsAdapter(const CallContext* caller, HostArray* const* in, HostArray** out) {
    const CallContext ctx{QUILLET_SITE("Statistics"), caller->root, nullptr};
    qrt_heapStackEnter();
    DynArray<double>* lineXData = nullptr;
    DynArray<double>* lineYData = nullptr;
    dynArrayInit(&ctx, &lineXData, 1, true);
    dynArrayInit(&ctx, &lineYData, 1, true);

    importColumn(&ctx, in[0], "lineXData", lineXData);
    importColumn(&ctx, in[1], "lineYData", lineYData);

    LineStatistics result{};
    Statistics(&ctx, lineXData, lineYData, &result);

    // The position in this list is the position of the host's result: yMax becomes out[0] and
    // rmsValue out[7]. A ninth value would also need a new loop bound, a new result count in the
    // entry table and a larger MaxOutputs.
    const double values[8] = {result.yMax,       result.yMin,      result.xAtMax,      result.xAtMin,
                              result.peakToPeak, result.meanValue, result.medianValue, result.rmsValue};
    for (int i = 0; i < 8; ++i) out[i] = exportScalar(values[i]);
    dynArrayFree(&lineYData);
    dynArrayFree(&lineXData);
    qrt_heapStackLeave();
}

}  // namespace quillet
