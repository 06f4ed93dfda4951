// The cost of one tiny call (Statistics of three samples) through each layer:
// the host's gateway call with ready host arrays, the C++ API's generic call
// (inputs lent, results read back as values) and its convenience functions
// (Statistics, FindPeaks and BilevelMetrics of eight samples, the last also
// with every switch).
// compare_call_overhead.py prints these beside Python and NumPy figures.
#include <benchmark/benchmark.h>

#include "gateway/exports.h"
#include "host/host_api.h"
#include "quillet/quillet.h"

namespace {

const std::vector<double> x{0.0, 1.0, 2.0};
const std::vector<double> y{3.0, 5.0, 4.0};

void BM_HostGateway(benchmark::State& state) {
    using namespace quillet::host;
    ArrayPtr name = newCharRow("Statistics");
    ArrayPtr xa = newDoubleColumn(x);
    ArrayPtr ya = newDoubleColumn(y);
    const std::vector<quillet::HostArray*> inputs{name.get(), xa.get(), ya.get()};
    for (auto _ : state) benchmark::DoNotOptimize(callGateway(&xavFunction, inputs, 8));
}
BENCHMARK(BM_HostGateway);

void BM_ApiCall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(quillet::call("Statistics", {x, y}, 8));
}
BENCHMARK(BM_ApiCall);

void BM_ApiStatistics(benchmark::State& state) {
    const std::vector<double> t{0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<double> signal{0.0, 2.0, 0.5, 3.0, 0.0, 1.0, 0.2, 0.0};
    for (auto _ : state) benchmark::DoNotOptimize(quillet::statistics(signal, t));
}
BENCHMARK(BM_ApiStatistics);

void BM_ApiFindPeaks(benchmark::State& state) {
    const std::vector<double> signal{0.0, 2.0, 0.5, 3.0, 0.0, 1.0, 0.2, 0.0};
    for (auto _ : state) benchmark::DoNotOptimize(quillet::findPeaks(signal));
}
BENCHMARK(BM_ApiFindPeaks);

void BM_ApiBilevelMetrics(benchmark::State& state) {
    const std::vector<double> pulse{0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0};
    for (auto _ : state) benchmark::DoNotOptimize(quillet::bilevelMetrics(pulse));
}
BENCHMARK(BM_ApiBilevelMetrics);

void BM_ApiBilevelMetricsEverySwitch(benchmark::State& state) {
    const std::vector<double> pulse{0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0};
    quillet::BilevelOptions options;
    options.aberrations = true;
    options.cycles = true;
    options.lines = true;
    for (auto _ : state) benchmark::DoNotOptimize(quillet::bilevelMetrics(pulse, 1e-6, options));
}
BENCHMARK(BM_ApiBilevelMetricsEverySwitch);

}  // namespace

BENCHMARK_MAIN();
