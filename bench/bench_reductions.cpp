// The left-to-right sum against a plain dependent chain of additions (its
// latency limit), the median, and Statistics through the gateway, on
// standard-normal doubles. peak_heap_per_input_byte is the host's peak extra
// heap of one median over the input's bytes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gateway/exports.h"
#include "host/host_api.h"
#include "kernels/median.h"
#include "kernels/reductions.h"

namespace quillet {
namespace {

std::vector<double> normalValues(int32_t n, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal;
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v) x = normal(rng);
    return v;
}

// A 1-D array reading a vector's elements in place.
DynArray<double> borrow(std::vector<double>& v, int32_t* n) {
    *n = static_cast<int32_t>(v.size());
    return DynArray<double>{v.data(), n, *n, 1, false};
}

[[gnu::noinline]] double dependentChain(const double* v, int32_t n) {
    double total = v[0];
    for (int32_t i = 1; i < n; ++i) total += v[i];
    return total;
}

void BM_DependentChain(benchmark::State& state) {
    std::vector<double> v = normalValues(static_cast<int32_t>(state.range(0)), 1);
    for (auto _ : state) benchmark::DoNotOptimize(dependentChain(v.data(), static_cast<int32_t>(v.size())));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Sum(benchmark::State& state) {
    std::vector<double> v = normalValues(static_cast<int32_t>(state.range(0)), 1);
    int32_t n = 0;
    const DynArray<double> x = borrow(v, &n);
    for (auto _ : state) benchmark::DoNotOptimize(sum(&x));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Median(benchmark::State& state) {
    std::vector<double> v = normalValues(static_cast<int32_t>(state.range(0)), 2);
    int32_t n = 0;
    const DynArray<double> x = borrow(v, &n);
    const int64_t liveBefore = host::allocationStats().liveBytes;
    host::resetPeak();
    // One host call for the whole loop: the call's own set-up is not timed.
    host::runHostCall([&](const CallContext* ctx) {
        for (auto _ : state) benchmark::DoNotOptimize(vmedian(ctx, &x));
    });
    const int64_t peakExtra = host::allocationStats().peakBytes - liveBefore;
    state.counters["peak_heap_per_input_byte"] =
        static_cast<double>(peakExtra) / static_cast<double>(static_cast<size_t>(n) * sizeof(double));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Statistics(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<double> t(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) t[i] = i * 1e-3;
    const host::ArrayPtr name = host::newCharRow("Statistics");
    const host::ArrayPtr x = host::newDoubleColumn(t);
    const host::ArrayPtr y = host::newDoubleColumn(normalValues(n, 3));
    const std::vector<HostArray*> inputs{name.get(), x.get(), y.get()};
    for (auto _ : state) benchmark::DoNotOptimize(host::callGateway(&xavFunction, inputs, 8));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define QUILLET_SIZES ->Arg(1000)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_DependentChain) QUILLET_SIZES;
BENCHMARK(BM_Sum) QUILLET_SIZES;
BENCHMARK(BM_Median) QUILLET_SIZES;
BENCHMARK(BM_Statistics) QUILLET_SIZES;

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
