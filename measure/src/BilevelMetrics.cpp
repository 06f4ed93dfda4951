#include "measure/src/BilevelMetrics.h"

#include "measure/signal/internal/getTransitions.h"
#include "measure/src/bilevel_metrics/bilevel_steps.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// Steps 9 to 14, once getTransitions has found at least one transition.
void readTransitions(const CallContext* ctx, const double* stateLevels, const BilevelSettings& settings,
                     const Transitions& tr, double* result2, DynArray<MeasureLine>* measureLines) {
    qrt_heapStackEnter();
    DynArray<double>* window = nullptr;
    dynArrayInit(ctx, &window, 1, true);
    windowTransitions(ctx, tr.midCrossTimes, settings.xLim, window);

    bool lastTransitionComplete = true;

    // Aberrations and settling plug in here: with enableAberrations the
    // pre-shoots, post-shoots and settling run, lastTransitionComplete
    // becomes the conjunction of their window flags, output 3 gets its
    // readouts and, with enableMeasureLines, records 11 to 15 their lines.

    const CallContext readoutCtx = childContext(ctx, QUILLET_SITE("getReadoutTransitions"));
    getReadoutTransitions(&readoutCtx, stateLevels, window, lastTransitionComplete, tr.polarity, tr.durations,
                          tr.slewRates, result2);

    if (settings.enableMeasureLines) {
        const CallContext crossingsCtx = childContext(ctx, QUILLET_SITE("getReferenceCrossings"));
        getReferenceCrossings(&crossingsCtx, stateLevels, tr.midCrossTimes, tr.lowerCrossTimes, tr.upperCrossTimes,
                              settings.pctRefLevels, measureLines);
    }

    // The cycle readouts plug in here: with enableCycles, output 4 from the
    // window list, the polarities and middle crossings, and
    // lastTransitionComplete.

    dynArrayFree(&window);
    qrt_heapStackLeave();
}

}  // namespace

void BilevelMetrics(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                    double* stateLevels, const BilevelSettings& settings, double* result2, double* result3,
                    double* result4, DynArray<MeasureLine>* measureLines) {
    for (int32_t i = 0; i < 9; ++i) result2[i] = hm::nanValue();
    for (int32_t i = 0; i < 8; ++i) result3[i] = result4[i] = hm::nanValue();

    createMeasureLines(ctx, settings.numMeasLines, measureLines);

    if (settings.enableAutoLevel) {
        const CallContext levelsCtx = childContext(ctx, QUILLET_SITE("computeStateLevels"));
        computeStateLevels(&levelsCtx, x, stateLevels);
    }
    result2[0] = stateLevels[1];
    result2[1] = stateLevels[0];
    const DerivedLevels levels = deriveLevels(stateLevels, settings.pctTol, settings.pctRefLevels);

    if (settings.enableMeasureLines) {
        const CallContext linesCtx = childContext(ctx, QUILLET_SITE("getReferenceLevels"));
        getReferenceLevels(&linesCtx, settings.xLim, levels, measureLines);
    }

    qrt_heapStackEnter();
    Transitions tr{};
    transitionsInit(ctx, &tr, true);
    const CallContext transitionsCtx = childContext(ctx, QUILLET_SITE("getTransitions"));
    getTransitions(&transitionsCtx, x, t, levels.upperStateBound, levels.lowerStateBound, levels.upperRef,
                   levels.midRef, levels.lowerRef, &tr);
    if (numel(tr.preStateIndex) != 0) readTransitions(ctx, stateLevels, settings, tr, result2, measureLines);
    transitionsFree(&tr);
    qrt_heapStackLeave();
}

}  // namespace quillet
