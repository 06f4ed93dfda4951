#include "measure/signal/internal/getHistogram.h"

#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {

void getHistogram(const CallContext* ctx, const DynArray<double>* x, double xMin, double xMax,
                  double counts[HistogramBins]) {
    double range = xMax - xMin;
    if (range == 0.0) range = 2.220446049250313e-16;
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    const double* v = x->data;
    // Whole counts, in four tallies that take turns: a run of samples in one
    // bin (the flat tops of a pulse) then adds to four counts, not one after
    // the other to the same.
    constexpr int32_t Tallies = 4;
    int32_t tallies[Tallies][HistogramBins + 1] = {};
    const auto binOf = [=](double value) {
        const double s = ((value - xMin) * 100.0) / range;
        double bin = hm::ceil(s);
        if (s == 0.0) bin += 1.0;
        // Also drops a scaled value below 0, which a sample changed since the
        // extremes were taken could give; slot 0 takes the samples not counted.
        return bin >= 1.0 && bin <= static_cast<double>(HistogramBins) ? static_cast<int32_t>(bin) : 0;
    };
    int32_t i = 0;
    for (; i + Tallies <= n; i += Tallies)
        for (int32_t t = 0; t < Tallies; ++t) ++tallies[t][binOf(v[i + t])];
    for (; i < n; ++i) ++tallies[0][binOf(v[i])];
    for (int32_t k = 0; k < HistogramBins; ++k) {
        int64_t total = 0;
        for (int32_t t = 0; t < Tallies; ++t) total += tallies[t][k + 1];
        counts[k] = static_cast<double>(total);
    }
}

}  // namespace quillet
