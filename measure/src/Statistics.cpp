/*
 * Summarises the y values of a line and finds the x values at their extremes. The extreme searches
 * run first, because their positions index the x data and must be checked against its length. One
 * pass then gives the sums behind both the mean and the RMS, while the median is computed
 * separately from the same y values.
 */
#include "measure/src/Statistics.h"

#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "kernels/elementwise.h"
#include "kernels/median.h"
#include "kernels/reductions.h"

namespace quillet {
namespace {

// The left-to-right sums of the values and of their squares (x * x), formed
// in one pass; each sum keeps its own order, so both equal separate sums.
struct ValueSums {
    double values;
    double squares;
};

// Needs n of at least 1, since v[0] is read without a test.
ValueSums sumsOfValuesAndSquares(const CallContext* ctx, const DynArray<double>* y, int32_t n) {
    const double* v = y->data;
    // The first element seeds both sums, so the loop starts at index 1. Values 3 and 4 give sums
    // of 7 and 25.
    ValueSums sums{v[0], v[0] * v[0]};
    forEachBlock(ctx, 1, n, [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) {
            sums.values += v[i];
            sums.squares += v[i] * v[i];
        }
    });
    return sums;
}

double peak2peak(double yMax, double yMin) { return yMax - yMin; }

// For 3 and 4 this is the root of 25 / 2, about 3.54. Very large finite values can overflow when
// squared, making the result infinite.
double rms(const CallContext* ctx, double sumOfSquares, int32_t n) {
    return sqrtChecked(ctx, sumOfSquares / static_cast<double>(n));
}

}  // namespace

void Statistics(const CallContext* ctx, const DynArray<double>* lineXData, const DynArray<double>* lineYData,
                LineStatistics* result) {
    // An empty lineYData stops here with "Vantor:toolbox:vek_min_or_max_varDimZero".
    const CallContext maxCtx = childContext(ctx, QUILLET_SITE("max"));
    const Extreme largest = maxWithPosition(&maxCtx, lineYData);
    const CallContext minCtx = childContext(ctx, QUILLET_SITE("min"));
    const Extreme smallest = minWithPosition(&minCtx, lineYData);

    const int32_t xCount = numel(lineXData);
    // Only the two positions used have to exist in lineXData; the lengths of x and y are not
    // compared.
    checkIndex(ctx, largest.position, 1, xCount, QUILLET_SITE("lineXData"));
    checkIndex(ctx, smallest.position, 1, xCount, QUILLET_SITE("lineXData"));

    const int32_t n = numel(lineYData);
    const ValueSums sums = sumsOfValuesAndSquares(ctx, lineYData, n);
    const CallContext medianCtx = childContext(ctx, QUILLET_SITE("median"));
    const CallContext rmsCtx = childContext(ctx, QUILLET_SITE("rms"));

    result->yMax = largest.value;
    result->yMin = smallest.value;
    result->xAtMax = lineXData->data[largest.position - 1];
    result->xAtMin = lineXData->data[smallest.position - 1];
    result->peakToPeak = peak2peak(largest.value, smallest.value);
    // A single NaN in lineYData carries through the sums and makes both the mean and the RMS NaN.
    result->meanValue = sums.values / static_cast<double>(n);
    result->medianValue = vmedian(&medianCtx, lineYData);
    result->rmsValue = rms(&rmsCtx, sums.squares, n);
}

}  // namespace quillet
