/*
 * Runs the pre-shoot, post-shoot and settling measurements over the same signal and transitions,
 * and sets up and frees the arrays that receive their results. The results must be initialised
 * before measuring and freed afterwards. The returned flag is the one that trimmedLength takes to
 * decide whether the last transition counts.
 */
#include "measure/signal/internal/getPostshoots.h"
#include "measure/signal/internal/getPreshoots.h"
#include "measure/signal/internal/getSettling.h"
#include "measure/src/bilevel_metrics/readout_steps.h"
#include "runtime/runtime_checks.h"

namespace quillet {

void aberrationResultsInit(const CallContext* ctx, AberrationResults* results, bool registerFields) {
    shootExtremesInit(ctx, &results->preshoots, registerFields);
    shootExtremesInit(ctx, &results->postshoots, registerFields);
    results->settlingTimes = nullptr;
    results->settlingValues = nullptr;
    results->settlingInstants = nullptr;
    dynArrayInit(ctx, &results->settlingTimes, 2, registerFields);
    dynArrayInit(ctx, &results->settlingValues, 2, registerFields);
    dynArrayInit(ctx, &results->settlingInstants, 2, registerFields);
}

// Has to match aberrationResultsInit field by field: an array added there also needs its release
// here.
void aberrationResultsFree(AberrationResults* results) {
    shootExtremesFree(&results->preshoots);
    shootExtremesFree(&results->postshoots);
    dynArrayFree(&results->settlingTimes);
    dynArrayFree(&results->settlingValues);
    dynArrayFree(&results->settlingInstants);
}

bool measureAberrations(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                        const DerivedLevels& levels, double pctTol, double settlingSeekDuration,
                        const Transitions& transitions, AberrationResults* results) {
    const CallContext preCtx = childContext(ctx, QUILLET_SITE("getPreshoots"));
    // No completeness flag is taken from the pre-shoots, so they have no say in whether the last
    // transition is trimmed.
    getPreshoots(&preCtx, x, t, levels.upperLevel, levels.lowerLevel, levels.upperStateBound,
                 levels.lowerStateBound, transitions.durations, transitions.polarity, transitions.preStateIndex,
                 transitions.postStateIndex, &results->preshoots);
    const CallContext postCtx = childContext(ctx, QUILLET_SITE("getPostshoots"));
    const bool postWindowComplete =
        getPostshoots(&postCtx, x, t, levels.upperLevel, levels.lowerLevel, levels.upperStateBound,
                      levels.lowerStateBound, transitions.durations, transitions.polarity,
                      transitions.preStateIndex, transitions.postStateIndex, &results->postshoots);
    // Settling gets the tolerance as a percentage, while the shoots get the state bounds already
    // derived from it. The caller must pass the pctTol that levels was derived with, or the
    // measurements would use different tolerances.
    const CallContext settlingCtx = childContext(ctx, QUILLET_SITE("getSettling"));
    const bool settleWindowComplete =
        getSettling(&settlingCtx, x, t, levels.upperLevel, levels.lowerLevel, pctTol, settlingSeekDuration,
                    transitions.polarity, transitions.midCrossTimes, transitions.preStateIndex,
                    transitions.postStateIndex, results->settlingTimes, results->settlingValues,
                    results->settlingInstants);
    // Both flags are computed before they are combined, so an incomplete post-shoot window does
    // not skip the settling measurement. One incomplete window is enough to make the result false,
    // which trims the last transition from the pre-shoots as well.
    return postWindowComplete && settleWindowComplete;
}

}  // namespace quillet
