/*
 * Fills the shoot records that getPreshoots and getPostshoots both build. Each of them calls
 * startShoots first to compare lengths and size the columns, then shootReferences for the
 * reference level and bound crossing of every transition, and then setRegionExtremes once per
 * transition, when the bounds of its region are known. The order matters, because
 * setRegionExtremes writes element i straight into the columns without checking that they are long
 * enough.
 */
#include "measure/signal/internal/ShootExtremes.h"

#include "kernels/reductions.h"
#include "measure/signal/internal/polaritySelect.h"
#include "measure/signal/internal/samplePositions.h"
#include "measure/src/transition_values.h"
#include "runtime/runtime_checks.h"

namespace quillet {

void shootExtremesInit(const CallContext* ctx, ShootExtremes* record, bool registerFields) {
    *record = ShootExtremes{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    dynArrayInit(ctx, &record->maxPct, 2, registerFields);
    dynArrayInit(ctx, &record->minPct, 2, registerFields);
    dynArrayInit(ctx, &record->maxValue, 2, registerFields);
    dynArrayInit(ctx, &record->minValue, 2, registerFields);
    dynArrayInit(ctx, &record->maxTime, 2, registerFields);
    dynArrayInit(ctx, &record->minTime, 2, registerFields);
}

void shootExtremesFree(ShootExtremes* record) {
    dynArrayFree(&record->maxPct);
    dynArrayFree(&record->minPct);
    dynArrayFree(&record->maxValue);
    dynArrayFree(&record->minValue);
    dynArrayFree(&record->maxTime);
    dynArrayFree(&record->minTime);
}

void shootExtremesResize(const CallContext* ctx, ShootExtremes* record, int32_t m) {
    const int32_t cols = m > 0 ? 1 : 0;
    resizeMatrix(ctx, record->maxPct, m, cols, QUILLET_SITE("maxPct"));
    resizeMatrix(ctx, record->minPct, m, cols, QUILLET_SITE("minPct"));
    resizeMatrix(ctx, record->maxValue, m, cols, QUILLET_SITE("maxValue"));
    resizeMatrix(ctx, record->minValue, m, cols, QUILLET_SITE("minValue"));
    resizeMatrix(ctx, record->maxTime, m, cols, QUILLET_SITE("maxTime"));
    resizeMatrix(ctx, record->minTime, m, cols, QUILLET_SITE("minTime"));
}

void setRegionExtremes(const CallContext* ctx, ShootExtremes* record, int32_t i, const DynArray<double>* x,
                       const DynArray<double>* t, int32_t first, int32_t last, double reference, double span) {
    // Both ends belong to the region, so first = 4 and last = 6 give 3 samples. When first lies
    // after last the count is 0, not negative; the bounds are then not checked and the view has no
    // data pointer.
    int32_t count = first <= last ? last - first + 1 : 0;
    if (count > 0) {
        checkIndex(ctx, first, 1, numel(x), QUILLET_SITE("x"));
        checkIndex(ctx, last, 1, numel(x), QUILLET_SITE("x"));
    }
    // The region as a view of x's buffer; the extreme search only reads it.
    const DynArray<double> region = constView(count > 0 ? x->data + (first - 1) : nullptr, &count);
    const CallContext maxCtx = childContext(ctx, QUILLET_SITE("max"));
    const Extreme largest = maxWithPosition(&maxCtx, &region);
    const CallContext minCtx = childContext(ctx, QUILLET_SITE("min"));
    const Extreme smallest = minWithPosition(&minCtx, &region);
    const int32_t nt = numel(t);
    // Positions from the search are 1-based within the region: with first = 4, position 2 is
    // sample 5 of x, and its instant is t->data[4]. The bounds checks above cover only x, so both
    // positions are checked again against the length of t.
    const int32_t atMax = checkIndex(ctx, first + largest.position - 1, 1, nt, QUILLET_SITE("t"));
    const int32_t atMin = checkIndex(ctx, first + smallest.position - 1, 1, nt, QUILLET_SITE("t"));
    // The operands change places between the two calls, so an excursion beyond the reference is
    // positive on either side. With reference 5 and span 5, a largest value of 5.5 gives 10
    // percent and a smallest value of 4.75 gives 5 percent.
    record->maxPct->data[i] = transition_value::shootPercent(reference, largest.value, span);
    record->minPct->data[i] = transition_value::shootPercent(smallest.value, reference, span);
    record->maxValue->data[i] = largest.value;
    record->minValue->data[i] = smallest.value;
    record->maxTime->data[i] = t->data[atMax - 1];
    record->minTime->data[i] = t->data[atMin - 1];
}

int32_t startShoots(const CallContext* ctx, const DynArray<double>* durations, const DynArray<double>* polarity,
                    const DynArray<double>* preStateIndex, const DynArray<double>* postStateIndex,
                    ShootExtremes* shoots) {
    const int32_t m = numel(polarity);
    // The callers index all four vectors with the same i, so their lengths have to agree before
    // any element is read.
    checkSizeEqual(ctx, m, numel(durations), QUILLET_SITE("durations"));
    checkSizeEqual(ctx, m, numel(preStateIndex), QUILLET_SITE("preStateIndex"));
    checkSizeEqual(ctx, m, numel(postStateIndex), QUILLET_SITE("postStateIndex"));
    checkForLoopBound(ctx, m, QUILLET_SITE("polarity"));
    shootExtremesResize(ctx, shoots, m);
    return m;
}

void shootReferences(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                     const DynArray<double>* polarity, const ShootState& state, DynArray<double>* level,
                     DynArray<double>* bound, DynArray<double>* crossing) {
    const CallContext selectCtx = childContext(ctx, QUILLET_SITE("polaritySelect"));
    polaritySelect(&selectCtx, polarity, state.risingLevel, state.fallingLevel, level);
    polaritySelect(&selectCtx, polarity, state.risingBound, state.fallingBound, bound);
    // Reads the bounds selected just above, so it has to come last. With state sample 8, offset 0
    // places the crossing between samples 8 and 9, and offset -1 between 7 and 8.
    boundCrossingInstants(ctx, x, t, state.positions, state.offset, bound, crossing);
}

}  // namespace quillet
