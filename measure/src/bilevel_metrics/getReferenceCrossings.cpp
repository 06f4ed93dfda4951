/*
 * Stores records 8 to 10, the crossings of the lower, middle and upper reference levels: the x
 * data are the crossing instants, and the y data repeat the level once per crossing.
 */
#include "measure/src/bilevel_metrics/bilevel_steps.h"

#include "runtime/runtime_checks.h"

namespace quillet {

void getReferenceCrossings(const CallContext* ctx, const double stateLevels[2], const DynArray<double>* midCrossTimes,
                           const DynArray<double>* lowerCrossTimes, const DynArray<double>* upperCrossTimes,
                           const double pctRefLevels[3], DynArray<MeasureLine>* lines) {
    qrt_heapStackEnter();
    DynArray<double>* levelColumn = nullptr;
    dynArrayInit(ctx, &levelColumn, 1, true);
    const double u = (stateLevels[1] - stateLevels[0]) / 100.0;
    const int32_t m = numel(midCrossTimes);
    const DynArray<double>* const instants[3] = {lowerCrossTimes, midCrossTimes, upperCrossTimes};
    // One column serves all three records, because storeMeasureLine copies the values out before
    // the next level overwrites them.
    resizeColumn(ctx, levelColumn, m, QUILLET_SITE("yData"));
    for (int32_t j = 0; j < 3; ++j) {
        checkSizeEqual(ctx, m, numel(instants[j]), QUILLET_SITE("xData"));
        // State levels 1 and 3 with a reference of 10 percent give 0.02 * 10 + 1 = 1.2.
        const double level = (u * pctRefLevels[j]) + stateLevels[0];
        for (int32_t i = 0; i < m; ++i) {
            levelColumn->data[i] = level;
            pollInterruptFlag(ctx);
        }
        storeMeasureLine(ctx, lines, 8 + j, m, 1, instants[j]->data, levelColumn->data);
    }
    dynArrayFree(&levelColumn);
    qrt_heapStackLeave();
}

}  // namespace quillet
