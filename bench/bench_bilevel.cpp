// BilevelMetrics through the gateway on a pulse train of n samples with one
// transition every `spacing` samples (1,000 transitions in 1e6 samples at
// spacing 1000), each edge a damped ring from the old level to the new one:
//   BM_BilevelLevelsTransitionsLines: levels by histogram, transitions and
//     their readouts, measure lines;
//   BM_BilevelEverySwitch: given levels, aberrations, settling, cycles and
//     measure lines;
//   BM_BilevelEverySwitchLevelsByHistogram: the same with levels by histogram.
// ns_per_sample is the time of one call over n; peak_heap_per_input_byte is
// the host's peak extra heap of one call over the bytes of x and t.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gateway/exports.h"
#include "host/host_api.h"

namespace quillet {
namespace {

// Half a period is `half` samples; the ring decays with a time constant of
// a tenth of it and oscillates eight times per half period.
std::vector<double> pulseTrain(int64_t n, double half) {
    const double tau = half / 10.0;
    const double ringPeriod = half / 8.0;
    std::vector<double> x(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double position = static_cast<double>(i) + 0.5;
        const auto edge = static_cast<int64_t>(position / half);
        const double since = position - static_cast<double>(edge) * half;
        const double level = edge % 2 == 0 ? 0.0 : 1.0;
        const double swing = edge == 0 ? 0.0 : (1.0 - level) - level;
        x[static_cast<size_t>(i)] = level + swing * std::exp(-since / tau) * std::cos(2.0 * M_PI * since / ringPeriod);
    }
    return x;
}

void runBilevel(benchmark::State& state, bool levelsByHistogram, bool everySwitch) {
    const int64_t n = state.range(0);
    const auto half = static_cast<double>(state.range(1));
    std::vector<double> t(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) t[static_cast<size_t>(i)] = static_cast<double>(i);
    const host::ArrayPtr entry = host::newCharRow("BilevelMetrics");
    const host::ArrayPtr x = host::newDoubleColumn(pulseTrain(n, half));
    const host::ArrayPtr instants = host::newDoubleColumn(t);
    const host::ArrayPtr yes = host::newLogicalScalar(true);
    const host::ArrayPtr no = host::newLogicalScalar(false);
    const host::ArrayPtr levels = host::newDoubleRow({0, 1});
    const host::ArrayPtr pctTol = host::newDoubleScalar(2);
    const host::ArrayPtr refs = host::newDoubleRow({10, 50, 90});
    const host::ArrayPtr seek = host::newDoubleScalar(half / 2);
    const host::ArrayPtr xLim = host::newDoubleRow({0, static_cast<double>(n - 1)});
    const host::ArrayPtr lines = host::newDoubleScalar(15);
    HostArray* const autoLevel = levelsByHistogram ? yes.get() : no.get();
    HostArray* const switches = everySwitch ? yes.get() : no.get();
    const std::vector<HostArray*> inputs{entry.get(), x.get(),    instants.get(), autoLevel,  levels.get(),
                                         pctTol.get(), refs.get(), seek.get(),     xLim.get(), switches,
                                         switches,    yes.get(),  lines.get()};

    double rising = 0.0;
    const int64_t liveBefore = host::allocationStats().liveBytes;
    host::resetPeak();
    for (auto _ : state) {
        std::vector<host::ArrayPtr> results = host::callGateway(&xavFunction, inputs, 5);
        rising = host::doubleValues(results[1].get())[3];
        benchmark::DoNotOptimize(rising);
    }
    const int64_t peakExtra = host::allocationStats().peakBytes - liveBefore;
    state.counters["peak_heap_per_input_byte"] = static_cast<double>(peakExtra) / (2.0 * static_cast<double>(n) * 8);
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["rising_transitions"] = rising;
}

void BM_BilevelLevelsTransitionsLines(benchmark::State& state) { runBilevel(state, true, false); }
void BM_BilevelEverySwitch(benchmark::State& state) { runBilevel(state, false, true); }
void BM_BilevelEverySwitchLevelsByHistogram(benchmark::State& state) { runBilevel(state, true, true); }

// One transition per 1000 samples from 1e4 to 1e7 samples, then 1,000
// transitions in 1e4 samples, where the work per transition dominates.
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({10000, 1000})
        ->Args({100000, 1000})
        ->Args({1000000, 1000})
        ->Args({10000000, 1000})
        ->Args({10000, 10})
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_BilevelLevelsTransitionsLines)->Apply(sizes);
BENCHMARK(BM_BilevelEverySwitch)->Apply(sizes);
BENCHMARK(BM_BilevelEverySwitchLevelsByHistogram)->Apply(sizes);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
