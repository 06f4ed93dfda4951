/*
 * Fills the level and transition readouts: the two state levels and their difference, then for
 * each direction the count, mean duration and mean slew rate of the listed transitions. The window
 * list holds 1-based transition numbers, which index polarity, durations and slew rates alike. One
 * scratch column is refilled for each selection, so every readout is taken from it before the next
 * one starts.
 */
#include "measure/src/bilevel_metrics/bilevel_steps.h"

#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// values(i) for the transitions i of `list` whose polarity has the wanted
// sign (strictly), in order of the list.
void selectByDirection(const CallContext* ctx, const DynArray<double>* list, int32_t listLength, bool wantRising,
                       const DynArray<double>* polarity, const DynArray<double>* values, DynArray<double>* out) {
    // The column still holds the previous selection and the loop appends at its end, so it has to
    // be emptied first.
    resizeColumn(ctx, out, 0, QUILLET_SITE("selection"));
    const int32_t m = numel(polarity);
    for (int32_t j = 0; j < listLength; ++j) {
        const int32_t i = checkIndex(ctx, static_cast<int32_t>(list->data[j]), 1, m, QUILLET_SITE("polarity"));
        const double p = polarity->data[i - 1];
        // A polarity of 0 or NaN belongs to neither direction. With list {2, 3}, polarity {1, -1,
        // 1} and rising wanted, transition 2 is skipped and out becomes {values(3)}.
        if (!(wantRising ? p > 0.0 : p < 0.0)) continue;
        checkIndex(ctx, i, 1, numel(values), QUILLET_SITE("values"));
        const int32_t n = numel(out);
        resizeColumn(ctx, out, n + 1, QUILLET_SITE("selection"));
        out->data[n] = values->data[i - 1];
    }
}

}  // namespace

void getReadoutTransitions(const CallContext* ctx, const double stateLevels[2], const DynArray<double>* windowList,
                           bool lastTransitionComplete, const DynArray<double>* polarity,
                           const DynArray<double>* durations, const DynArray<double>* slewRates,
                           double readouts[bilevel_row::TransitionsSize]) {
    using namespace bilevel_row;
    readouts[UpperLevel] = stateLevels[1];
    readouts[LowerLevel] = stateLevels[0];
    readouts[Amplitude] = stateLevels[1] - stateLevels[0];
    const int32_t listLength = trimmedLength(numel(windowList), lastTransitionComplete);
    qrt_heapStackEnter();
    DynArray<double>* selection = nullptr;
    dynArrayInit(ctx, &selection, 1, true);
    for (int32_t direction = 0; direction < 2; ++direction) {
        const bool rising = direction == 0;
        selectByDirection(ctx, windowList, listLength, rising, polarity, durations, selection);
        // The count has to be read before the slew rates replace the durations in the column. With
        // no transition of this direction it is 0 and both means are NaN.
        readouts[rising ? RisingCount : FallingCount] = static_cast<double>(numel(selection));
        readouts[rising ? RiseTime : FallTime] = safemean(selection);
        selectByDirection(ctx, windowList, listLength, rising, polarity, slewRates, selection);
        readouts[rising ? RiseSlewRate : FallSlewRate] = safemean(selection);
    }
    dynArrayFree(&selection);
    qrt_heapStackLeave();
}

}  // namespace quillet
