/*
 * Creates the row of measurement line records and copies point data into single records. Creation
 * has to come first, because storing checks the record number against the existing row and does
 * not extend it.
 */
#include "measure/src/bilevel_metrics/bilevel_steps.h"

#include "runtime/runtime_checks.h"

namespace quillet {

void createMeasureLines(const CallContext* ctx, double numMeasLines, DynArray<MeasureLine>* lines) {
    // The equality is negated so that NaN, which equals nothing, is rejected along with fractions
    // such as 2.5. Infinity passes it and is caught by the range, which must hold before the cast
    // to int32_t below.
    if (!(__builtin_floor(numMeasLines) == numMeasLines) || numMeasLines < -2147483648.0 ||
        numMeasLines > 2147483647.0) {
        const MessageArg bounds[2] = {messageInt(INT32_MIN), messageInt(INT32_MAX)};
        qrt_raiseError(ctx, QUILLET_SITE("numMeasLines"), msg::NonIntegerInput, 2, bounds);
    }
    checkNonNegative(ctx, numMeasLines, QUILLET_SITE("numMeasLines"));
    const int32_t count = static_cast<int32_t>(numMeasLines);
    checkForLoopBound(ctx, count, QUILLET_SITE("numMeasLines"));
    // One record at a time, so that a long array of records can be broken.
    resizeMatrix(ctx, lines, 1, 0, QUILLET_SITE("measureLines"));
    for (int32_t k = 1; k <= count; ++k) {
        resizeMatrix(ctx, lines, 1, k, QUILLET_SITE("measureLines"));
        pollInterruptFlag(ctx);
    }
}

void storeMeasureLine(const CallContext* ctx, DynArray<MeasureLine>* lines, int32_t record, int32_t rows,
                      int32_t cols, const double* xValues, const double* yValues) {
    checkIndex(ctx, record, 1, numel(lines), QUILLET_SITE("measureLines"));
    MeasureLine* line = &lines->data[record - 1];
    resizeMatrix(ctx, line->xData, rows, cols, QUILLET_SITE("xData"));
    resizeMatrix(ctx, line->yData, rows, cols, QUILLET_SITE("yData"));
    // The record's own size sets how much is copied, so xValues and yValues must each hold at
    // least rows * cols elements; any beyond that are ignored.
    const int32_t count = numel(line->xData);
    for (int32_t i = 0; i < count; ++i) {
        line->xData->data[i] = xValues[i];
        line->yData->data[i] = yValues[i];
        pollInterruptFlag(ctx);
    }
}

}  // namespace quillet
