// Stable sort with positions of standard-normal doubles. Each iteration
// copies the next of several distinct inputs (counted in the time) and sorts
// it ascending, so that no branch history learns one array;
// peak_heap_per_input_byte is the host's peak extra heap of one sort over the
// input's bytes. --seed=N picks another set of inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/runtime_checks.h"
#include "host/host_api.h"
#include "kernels/sort.h"

namespace quillet {
namespace {

uint64_t seed = 12345;

std::vector<double> normalValues(int32_t n, uint64_t stream) {
    std::mt19937_64 rng(seed * 1000003 + stream);
    std::normal_distribution<double> normal;
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v) x = normal(rng);
    return v;
}

void sortWithPositions(benchmark::State& state, SortDirection direction) {
    const auto n = static_cast<int32_t>(state.range(0));
    // About two million samples of inputs, at least one and at most 64 arrays.
    const int32_t inputCount = std::max(1, std::min(64, 2000000 / n));
    std::vector<std::vector<double>> inputs;
    for (int32_t k = 0; k < inputCount; ++k) inputs.push_back(normalValues(n, static_cast<uint64_t>(k)));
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
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<double>& input = inputs[next];
        next = next + 1 == inputs.size() ? 0 : next + 1;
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--seed=", 0) == 0) quillet::seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
