#include "measure/src/bilevel_metrics/readout_steps.h"

#include "kernels/elementwise.h"
#include "measure/signal/internal/samplePositions.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// The number of elements of first : 2 : last (1-based), none when last < first.
int32_t everySecondCount(int32_t first, int32_t last) { return last < first ? 0 : (last - first) / 2 + 1; }

// out(j) = tl(later + 2j) - tl(earlier + 2j) for j = 0 .. count - 1 (1-based starts).
void everySecondDifference(const CallContext* ctx, const DynArray<double>* tl, int32_t later, int32_t earlier,
                           int32_t count, DynArray<double>* out) {
    resizeColumn(ctx, out, count, QUILLET_SITE("differences"));
    for (int32_t j = 0; j < count; ++j) out->data[j] = tl->data[later - 1 + 2 * j] - tl->data[earlier - 1 + 2 * j];
}

// The position (1-based) of the first transition of `list` with the wanted
// direction, 0 when there is none.
int32_t firstOfDirection(const CallContext* ctx, const DynArray<double>* list, const DynArray<double>* polarity,
                         bool wantRising) {
    const int32_t n = numel(list);
    const int32_t m = numel(polarity);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = checkPosition(ctx, list->data[k], m, QUILLET_SITE("polarity"));
        const double p = polarity->data[i - 1];
        if (wantRising ? p > 0.0 : p < 0.0) return k + 1;
    }
    return 0;
}

}  // namespace

void cycleMetrics(const CallContext* ctx, int32_t s, bool found, const DynArray<double>* tl, double metrics[3]) {
    const int32_t n = numel(tl);
    if (!found || !(n > s + 1)) {
        metrics[0] = 0.0;
        metrics[1] = hm::nanValue();
        metrics[2] = hm::nanValue();
        return;
    }
    qrt_heapStackEnter();
    DynArray<double>* widths = nullptr;
    DynArray<double>* high = nullptr;
    DynArray<double>* period = nullptr;
    DynArray<double>* duty = nullptr;
    dynArrayInit(ctx, &widths, 1, true);
    dynArrayInit(ctx, &high, 1, true);
    dynArrayInit(ctx, &period, 1, true);
    dynArrayInit(ctx, &duty, 1, true);
    // widths = tl(s+1 : 2 : N) - tl(s : 2 : N-1): to the next transition.
    const int32_t pulses = everySecondCount(s + 1, n);
    checkSizeEqual(ctx, pulses, everySecondCount(s, n - 1), QUILLET_SITE("widths"));
    everySecondDifference(ctx, tl, s + 1, s, pulses, widths);
    // Complete cycles: high = tl(s+1 : 2 : N-1) - tl(s : 2 : N-2) and
    // period = tl(s+2 : 2 : N) - tl(s : 2 : N-2).
    const int32_t cycles = everySecondCount(s, n - 2);
    checkSizeEqual(ctx, cycles, everySecondCount(s + 1, n - 1), QUILLET_SITE("high"));
    checkSizeEqual(ctx, cycles, everySecondCount(s + 2, n), QUILLET_SITE("period"));
    everySecondDifference(ctx, tl, s + 1, s, cycles, high);
    everySecondDifference(ctx, tl, s + 2, s, cycles, period);
    const CallContext divideCtx = childContext(ctx, QUILLET_SITE("rdivide"));
    divide(&divideCtx, high, period, duty);
    metrics[0] = static_cast<double>(pulses);
    metrics[1] = safemean(widths);
    metrics[2] = safemean(duty) * 100.0;
    dynArrayFree(&duty);
    dynArrayFree(&period);
    dynArrayFree(&high);
    dynArrayFree(&widths);
    qrt_heapStackLeave();
}

void getReadoutCycles(const CallContext* ctx, const DynArray<double>* windowList, const DynArray<double>* polarity,
                      const DynArray<double>* midCrossTimes, bool lastTransitionComplete,
                      double readouts[bilevel_row::CyclesSize]) {
    using namespace bilevel_row;
    // cycleMetrics writes a direction's count, width and duty cycle in a row.
    static_assert(PositivePulseWidth == PositivePulseCount + 1 && PositiveDutyCycle == PositivePulseCount + 2);
    static_assert(NegativePulseWidth == NegativePulseCount + 1 && NegativeDutyCycle == NegativePulseCount + 2);
    for (int32_t j = 0; j < CyclesSize; ++j) readouts[j] = hm::nanValue();
    qrt_heapStackEnter();
    DynArray<double>* tl = nullptr;
    DynArray<double>* periods = nullptr;
    dynArrayInit(ctx, &tl, 1, true);
    dynArrayInit(ctx, &periods, 1, true);
    // tl: the middle crossings of the trimmed window list.
    const int32_t n = trimmedLength(numel(windowList), lastTransitionComplete);
    const int32_t m = numel(midCrossTimes);
    resizeColumn(ctx, tl, n, QUILLET_SITE("tl"));
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = checkPosition(ctx, windowList->data[k], m, QUILLET_SITE("midCrossTimes"));
        tl->data[k] = midCrossTimes->data[i - 1];
    }
    // Mean period: the differences of tl(1 : 2 : end).
    const int32_t everySecond = everySecondCount(1, n);
    const int32_t periodCount = everySecond > 1 ? everySecond - 1 : 0;
    everySecondDifference(ctx, tl, 3, 1, periodCount, periods);
    readouts[Period] = safemean(periods);
    readouts[Frequency] = 1.0 / readouts[Period];
    // The first pulse of each direction is sought in the untrimmed list;
    // trimming only drops its last element, so positions agree with tl.
    const int32_t sRise = firstOfDirection(ctx, windowList, polarity, true);
    cycleMetrics(ctx, sRise, sRise != 0, tl, readouts + PositivePulseCount);
    const int32_t sFall = firstOfDirection(ctx, windowList, polarity, false);
    cycleMetrics(ctx, sFall, sFall != 0, tl, readouts + NegativePulseCount);
    dynArrayFree(&periods);
    dynArrayFree(&tl);
    qrt_heapStackLeave();
}

}  // namespace quillet
