// Stable sort with positions of standard-normal doubles. Each iteration
// restores the unsorted input (counted in the time) and sorts it ascending;
// peak_heap_per_input_byte is the host's peak extra heap of one sort over the
// input's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/runtime_checks.h"
#include "host/host_api.h"
#include "kernels/sort.h"

namespace quillet {
namespace {

std::vector<double> normalValues(int32_t n) {
    std::mt19937_64 rng(12345);
    std::normal_distribution<double> normal;
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v) x = normal(rng);
    return v;
}

void sortWithPositions(benchmark::State& state, SortDirection direction) {
    const auto n = static_cast<int32_t>(state.range(0));
    const std::vector<double> input = normalValues(n);
    DynArray<double>* x = nullptr;
    DynArray<int32_t>* idx = nullptr;
    host::runHostCall([&](const CallContext* ctx) {
        dynArrayInit(ctx, &x, 1, false);
        dynArrayInit(ctx, &idx, 1, false);
        resizeColumn(ctx, x, n, QUILLET_SITE("x"));
        resizeColumn(ctx, idx, n, QUILLET_SITE("idx"));
    });
    const auto bytes = static_cast<size_t>(n) * sizeof(double);
    const int64_t liveBefore = host::allocationStats().liveBytes;
    host::resetPeak();
    for (auto _ : state) {
        host::runHostCall([&](const CallContext* ctx) {
            std::memcpy(x->data, input.data(), bytes);
            sort(ctx, x, direction, idx);
        });
        benchmark::DoNotOptimize(idx->data);
    }
    const int64_t peakExtra = host::allocationStats().peakBytes - liveBefore;
    state.counters["peak_heap_per_input_byte"] = static_cast<double>(peakExtra) / static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * n);
    dynArrayFree(&idx);
    dynArrayFree(&x);
}

void BM_SortAscend(benchmark::State& state) { sortWithPositions(state, SortDirection::Ascend); }
void BM_SortDescend(benchmark::State& state) { sortWithPositions(state, SortDirection::Descend); }

BENCHMARK(BM_SortAscend)->Arg(1000)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortDescend)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
