/*
 * Measures a two-level waveform into three result rows and a set of measurement lines.
 * BilevelMetrics blanks the rows, settles the state levels, derives the thresholds from them and
 * searches for transitions; only if some are found does readTransitions fill in the rest. There
 * the aberrations come first, because they decide whether the last transition counts as complete,
 * which the later readouts take as input. Results of steps that are switched off or not reached
 * stay NaN.
 */
#include "measure/src/BilevelMetrics.h"

#include "measure/signal/internal/getTransitions.h"
#include "measure/src/bilevel_metrics/bilevel_steps.h"
#include "measure/src/bilevel_metrics/readout_steps.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// Steps 9 to 14, once getTransitions has found at least one transition.
void readTransitions(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                     const double* stateLevels, const DerivedLevels& levels, const BilevelSettings& settings,
                     const Transitions& tr, double* result2, double* result3, double* result4,
                     DynArray<MeasureLine>* measureLines) {
    qrt_heapStackEnter();
    DynArray<double>* window = nullptr;
    dynArrayInit(ctx, &window, 1, true);
    // One window, made from the mid crossings and xLim, serves both the transition and the cycle
    // readouts, so it is freed only at the end.
    windowTransitions(ctx, tr.midCrossTimes, settings.xLim, window);

    // Without the aberration step nothing changes this flag, and the transition and cycle readouts
    // then take the last transition as complete.
    bool lastTransitionComplete = true;

    // Set up and freed outside the condition, so the pair stays matched whether or not aberrations
    // are measured.
    AberrationResults aberrations;
    aberrationResultsInit(ctx, &aberrations, true);
    if (settings.enableAberrations) {
        const CallContext aberrationsCtx = childContext(ctx, QUILLET_SITE("measureAberrations"));
        // This call must precede every readout below: it fills the aberrations and also returns
        // the completeness flag they use.
        lastTransitionComplete = measureAberrations(&aberrationsCtx, x, t, levels, settings.pctTol,
                                                    settings.settlingSeekDuration, tr, &aberrations);
        const CallContext readoutsCtx = childContext(ctx, QUILLET_SITE("getAberrationReadouts"));
        getAberrationReadouts(&readoutsCtx, aberrations, tr.polarity, settings.xLim, lastTransitionComplete,
                              result3);
        // Aberration lines need both switches, since they are drawn from values that exist only
        // when aberrations were measured.
        if (settings.enableMeasureLines) {
            const CallContext linesCtx = childContext(ctx, QUILLET_SITE("getAberrations"));
            getAberrations(&linesCtx, aberrations, lastTransitionComplete, measureLines);
        }
    }
    aberrationResultsFree(&aberrations);

    const CallContext readoutCtx = childContext(ctx, QUILLET_SITE("getReadoutTransitions"));
    // No switch guards this readout. It gets the same result2 in which the caller has already
    // stored the two state levels.
    getReadoutTransitions(&readoutCtx, stateLevels, window, lastTransitionComplete, tr.polarity, tr.durations,
                          tr.slewRates, result2);

    if (settings.enableMeasureLines) {
        const CallContext crossingsCtx = childContext(ctx, QUILLET_SITE("getReferenceCrossings"));
        getReferenceCrossings(&crossingsCtx, stateLevels, tr.midCrossTimes, tr.lowerCrossTimes, tr.upperCrossTimes,
                              settings.pctRefLevels, measureLines);
    }

    // When cycles are off, result4 keeps the NaN values the caller put there.
    if (settings.enableCycles) {
        const CallContext cyclesCtx = childContext(ctx, QUILLET_SITE("getReadoutCycles"));
        getReadoutCycles(&cyclesCtx, window, tr.polarity, tr.midCrossTimes, lastTransitionComplete, result4);
    }

    dynArrayFree(&window);
    qrt_heapStackLeave();
}

}  // namespace

void BilevelMetrics(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                    double* stateLevels, const BilevelSettings& settings, double* result2, double* result3,
                    double* result4, DynArray<MeasureLine>* measureLines) {
    // NaN marks a value as not measured, so the early exits and disabled steps below need no
    // handling of their own.
    for (int32_t i = 0; i < bilevel_row::TransitionsSize; ++i) result2[i] = hm::nanValue();
    for (int32_t i = 0; i < bilevel_row::AberrationsSize; ++i) result3[i] = hm::nanValue();
    for (int32_t i = 0; i < bilevel_row::CyclesSize; ++i) result4[i] = hm::nanValue();

    // The lines are created from numMeasLines even when enableMeasureLines is false; that switch
    // governs only the steps that fill them in.
    createMeasureLines(ctx, settings.numMeasLines, measureLines);

    // stateLevels is input or output: with automatic levels the computed pair replaces the
    // caller's, otherwise the caller's is used as given. This must come before anything is derived
    // from it.
    if (settings.enableAutoLevel) {
        const CallContext levelsCtx = childContext(ctx, QUILLET_SITE("computeStateLevels"));
        computeStateLevels(&levelsCtx, x, stateLevels);
    }
    // Index 0 is the lower level and index 1 the upper. Both are reported even if the waveform has
    // no transition.
    result2[bilevel_row::UpperLevel] = stateLevels[1];
    result2[bilevel_row::LowerLevel] = stateLevels[0];
    const DerivedLevels levels = deriveLevels(stateLevels, settings.pctTol, settings.pctRefLevels);

    // The level lines depend on no transition, so they are made before the search and remain when
    // it finds none.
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
    // The number of pre-state indices stands for the number of transitions; at zero, result3 and
    // result4 stay entirely NaN.
    if (numel(tr.preStateIndex) != 0)
        readTransitions(ctx, x, t, stateLevels, levels, settings, tr, result2, result3, result4, measureLines);
    // readTransitions only borrows tr, so it is released here on both paths.
    transitionsFree(&tr);
    qrt_heapStackLeave();
}

}  // namespace quillet
