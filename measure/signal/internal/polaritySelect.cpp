/*
 * Fills a column with one of two candidates per transition by applying the inline scalar formula
 * to each element, with candidates given either as columns or as two fixed numbers.
 */
#include "measure/signal/internal/polaritySelect.h"

#include "runtime/runtime_checks.h"

namespace quillet {

void polaritySelect(const CallContext* ctx, const DynArray<double>* polarity, const DynArray<double>* valueIfRising,
                    const DynArray<double>* valueIfFalling, DynArray<double>* values) {
    const int32_t n = numel(polarity);
    checkSizeEqual(ctx, numel(valueIfRising), numel(valueIfFalling), QUILLET_SITE("valueIfFalling"));
    checkSizeEqual(ctx, numel(valueIfRising), n, QUILLET_SITE("polarity"));
    checkForLoopBound(ctx, n, QUILLET_SITE("polarity"));
    // values may be one of the inputs: their buffers are read after its resize.
    resizeColumn(ctx, values, n, QUILLET_SITE("values"));
    const double* pol = polarity->data;
    const double* rising = valueIfRising->data;
    const double* falling = valueIfFalling->data;
    // With candidates 3 and 7, polarity +1 gives (-4 + 10) * 0.5 = 3 and -1 gives (4 + 10) * 0.5 =
    // 7. The arguments are read before the element is stored, which lets values alias an input.
    for (int32_t i = 0; i < n; ++i) values->data[i] = polaritySelect(pol[i], rising[i], falling[i]);
}

void polaritySelect(const CallContext* ctx, const DynArray<double>* polarity, double valueIfRising,
                    double valueIfFalling, DynArray<double>* values) {
    const int32_t n = numel(polarity);
    checkForLoopBound(ctx, n, QUILLET_SITE("polarity"));
    resizeColumn(ctx, values, n, QUILLET_SITE("values"));
    // Fetched after the resize, as in the overload above.
    const double* pol = polarity->data;
    for (int32_t i = 0; i < n; ++i) values->data[i] = polaritySelect(pol[i], valueIfRising, valueIfFalling);
}

}  // namespace quillet
