/*
 * Stores records 1 to 7, one constant level each, as two-point rows across the x limits, from the
 * upper level plus the tolerance to the lower level minus it.
 */
#include "measure/src/bilevel_metrics/bilevel_steps.h"

namespace quillet {

void getReferenceLevels(const CallContext* ctx, const double xLim[2], const DerivedLevels& levels,
                        DynArray<MeasureLine>* lines) {
    const double v[7] = {levels.upperLevel + levels.tol, levels.upperStateBound, levels.upperRef, levels.midRef,
                         levels.lowerRef,               levels.lowerStateBound, levels.lowerLevel - levels.tol};
    for (int32_t j = 0; j < 7; ++j) {
        const double yData[2] = {v[j], v[j]};
        storeMeasureLine(ctx, lines, j + 1, 1, 2, xLim, yData);
    }
}

}  // namespace quillet
