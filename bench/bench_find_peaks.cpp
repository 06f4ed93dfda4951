// FindPeaks through the gateway on a noisy sine: period 1000 samples plus
// 0.3 x Gaussian noise, height 0.5, threshold 0.05, distance 50. The noise
// comes from a counter-based generator (splitmix64 and Box-Muller) that
// bench/compare_scipy_find_peaks.py reproduces, so both sides see the same
// signal. peak_heap_per_input_byte is the host's peak extra heap of one call
// over the input's bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gateway/exports.h"
#include "host/host_api.h"

namespace quillet {
namespace {

uint64_t splitmix64(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in (0, 1]: never 0, so its logarithm is finite.
double uniform(uint64_t counter) { return (static_cast<double>(splitmix64(counter) >> 11) + 1.0) * 0x1p-53; }

std::vector<double> noisySine(int64_t n) {
    const double twoPi = 6.283185307179586;
    std::vector<double> x(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double u1 = uniform(2 * static_cast<uint64_t>(i));
        const double u2 = uniform(2 * static_cast<uint64_t>(i) + 1);
        const double gauss = std::sqrt(-2.0 * std::log(u1)) * std::cos(twoPi * u2);
        x[static_cast<size_t>(i)] = std::sin(twoPi * static_cast<double>(i) / 1000.0) + 0.3 * gauss;
    }
    return x;
}

void BM_FindPeaks(benchmark::State& state) {
    const int64_t n = state.range(0);
    const host::ArrayPtr entry = host::newCharRow("FindPeaks");
    const host::ArrayPtr x = host::newDoubleColumn(noisySine(n));
    std::vector<host::ArrayPtr> args;
    args.push_back(host::newCharRow("SortStr"));
    args.push_back(host::newCharRow("ascend "));
    args.push_back(host::newCharRow("Threshold"));
    args.push_back(host::newDoubleScalar(0.05));
    args.push_back(host::newCharRow("MinPeakHeight"));
    args.push_back(host::newDoubleScalar(0.5));
    args.push_back(host::newCharRow("MinPeakDistance"));
    args.push_back(host::newDoubleScalar(50.0));
    args.push_back(host::newCharRow("NPeaks"));
    args.push_back(host::newDoubleScalar(INFINITY));
    std::vector<HostArray*> inputs{entry.get(), x.get()};
    for (const host::ArrayPtr& arg : args) inputs.push_back(arg.get());

    int32_t peaks = 0;
    const int64_t liveBefore = host::allocationStats().liveBytes;
    host::resetPeak();
    for (auto _ : state) {
        std::vector<host::ArrayPtr> results = host::callGateway(&xavFunction, inputs, 2);
        peaks = host::elementCount(results[1].get());
        benchmark::DoNotOptimize(peaks);
    }
    const int64_t peakExtra = host::allocationStats().peakBytes - liveBefore;
    const double inputBytes = static_cast<double>(n) * sizeof(double);
    state.counters["peak_heap_per_input_byte"] = static_cast<double>(peakExtra) / inputBytes;
    state.counters["peaks"] = peaks;
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_FindPeaks)->Arg(1000)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
