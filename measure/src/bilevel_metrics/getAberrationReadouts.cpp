/*
 * Reduces the per-transition aberration and settling results to eight means, and copies the same
 * results into measurement line records. For the means, each row selects its values by direction
 * and by whether their instant lies within the x limits; one scratch column is refilled for each
 * row. Both paths shorten the vectors through trimmedLength, so an incomplete last transition
 * counts in neither, but only the means are restricted to the x limits.
 */
#include "measure/src/bilevel_metrics/readout_steps.h"

#include "runtime/runtime_checks.h"

namespace quillet {

void selectReadoutValues(const CallContext* ctx, const DynArray<double>* values, const DynArray<double>* instants,
                         const DynArray<double>* polarity, bool wantRising, const double xLim[2],
                         bool lastTransitionComplete, DynArray<double>* selection) {
    const int32_t m = numel(polarity);
    checkSizeEqual(ctx, m, numel(instants), QUILLET_SITE("instants"));
    checkSizeEqual(ctx, m, numel(values), QUILLET_SITE("values"));
    const int32_t n = trimmedLength(m, lastTransitionComplete);
    // Sized for the case that every transition passes, so the loop writes without growing the
    // column; the resize after the loop cuts it to the number found.
    resizeColumn(ctx, selection, n, QUILLET_SITE("selection"));
    int32_t count = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double p = polarity->data[k];
        const double instant = instants->data[k];
        // Only the polarity and the instant decide: a NaN in either drops the transition, while a
        // NaN value with an instant inside the limits is kept and goes into the mean.
        if ((wantRising ? p > 0.0 : p < 0.0) && instant >= xLim[0] && xLim[1] >= instant)
            selection->data[count++] = values->data[k];
    }
    resizeColumn(ctx, selection, count, QUILLET_SITE("selection"));
}

void getAberrationReadouts(const CallContext* ctx, const AberrationResults& results,
                           const DynArray<double>* polarity, const double xLim[2], bool lastTransitionComplete,
                           double readouts[bilevel_row::AberrationsSize]) {
    const ShootExtremes& pre = results.preshoots;
    const ShootExtremes& post = results.postshoots;
    struct Readout {
        bool rising;
        const DynArray<double>* values;
        const DynArray<double>* instants;
    };
    // The plan below lists its readouts in the rows' order.
    using namespace bilevel_row;
    // Readouts are written by plan position, so a changed enum order would put means into the
    // wrong rows; these checks turn that into a compile error.
    static_assert(RisePreshoot == 0 && RiseOvershoot == 1 && RiseUndershoot == 2 && RiseSettlingTime == 3);
    static_assert(FallPreshoot == 4 && FallUndershoot == 5 && FallOvershoot == 6 && FallSettlingTime == 7);
    static_assert(AberrationsSize == 8);
    // In the order of bilevel_row::Aberrations. The pre-shoot of a transition
    // lies on the side it leaves; post-shoots keep their fields for both
    // directions.
    const Readout plan[bilevel_row::AberrationsSize] = {
        {true, pre.minPct, pre.minTime},   {true, post.maxPct, post.maxTime},
        {true, post.minPct, post.minTime}, {true, results.settlingTimes, results.settlingInstants},
        {false, pre.maxPct, pre.maxTime},  {false, post.maxPct, post.maxTime},
        {false, post.minPct, post.minTime}, {false, results.settlingTimes, results.settlingInstants},
    };
    qrt_heapStackEnter();
    DynArray<double>* selection = nullptr;
    dynArrayInit(ctx, &selection, 1, true);
    for (int32_t j = 0; j < bilevel_row::AberrationsSize; ++j) {
        const CallContext selectCtx = childContext(ctx, QUILLET_SITE("selectReadoutValues"));
        selectReadoutValues(&selectCtx, plan[j].values, plan[j].instants, polarity, plan[j].rising, xLim,
                            lastTransitionComplete, selection);
        // A direction with no measured point within xLim leaves the selection empty and its row
        // NaN, not 0.
        readouts[j] = safemean(selection);
    }
    dynArrayFree(&selection);
    qrt_heapStackLeave();
}

void getAberrations(const CallContext* ctx, const AberrationResults& results, bool lastTransitionComplete,
                    DynArray<MeasureLine>* lines) {
    const ShootExtremes& pre = results.preshoots;
    const ShootExtremes& post = results.postshoots;
    const DynArray<double>* const pairs[5][2] = {
        {pre.minTime, pre.minValue},
        {pre.maxTime, pre.maxValue},
        {post.minTime, post.minValue},
        {post.maxTime, post.maxValue},
        {results.settlingInstants, results.settlingValues},
    };
    for (int32_t j = 0; j < 5; ++j) {
        const int32_t m = numel(pairs[j][0]);
        checkSizeEqual(ctx, m, numel(pairs[j][1]), QUILLET_SITE("yData"));
        const int32_t rows = trimmedLength(m, lastTransitionComplete);
        // Passing fewer rows than the vectors hold is what trims them: with 4 transitions and an
        // incomplete last one, the first 3 points are stored. The records up to 15 must already
        // exist in lines.
        storeMeasureLine(ctx, lines, 11 + j, rows, 1, pairs[j][0]->data, pairs[j][1]->data);
    }
}

}  // namespace quillet
