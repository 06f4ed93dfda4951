// The distance step of FindPeaks by itself on peak lists of four shapes:
// heights of white noise with gaps of 2 to 8 samples and distance 49 (the
// peaks the height and threshold filters leave of white noise), the same
// with distance 2 (many short groups), and heights that fall or rise
// steadily, two samples apart, with distance 3 (every other peak kept).
// Each iteration copies the next of several distinct lists (counted in the
// time) and removes the peaks; items are peaks. peak_heap_per_peak is the
// host's peak extra heap of one step per peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/runtime_checks.h"
#include "host/host_api.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {
namespace {

enum Shape { Noise, NoiseNear, Falling, Rising };

struct PeakList {
    std::vector<double> values;
    std::vector<double> locations;
};

PeakList peakList(Shape shape, int32_t n, uint64_t stream) {
    std::mt19937_64 rng(1000003 * stream + 17);
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> gap(2, 8);
    PeakList p;
    double at = 1;
    for (int32_t k = 0; k < n; ++k) {
        const bool noise = shape == Noise || shape == NoiseNear;
        p.values.push_back(noise ? normal(rng) : shape == Falling ? -k : k);
        p.locations.push_back(at);
        at += noise ? gap(rng) : 2;
    }
    return p;
}

void BM_PeakDistance(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    const auto shape = static_cast<Shape>(state.range(1));
    const double distance = shape == Noise ? 49.0 : shape == NoiseNear ? 2.0 : 3.0;
    const int32_t inputCount = std::max(1, std::min(16, 2000000 / n));
    std::vector<PeakList> inputs;
    for (int32_t k = 0; k < inputCount; ++k) inputs.push_back(peakList(shape, n, static_cast<uint64_t>(k)));
    DynArray<double>* values = nullptr;
    DynArray<double>* locations = nullptr;
    host::runHostCall([&](const CallContext* ctx) {
        dynArrayInit(ctx, &values, 1, false);
        dynArrayInit(ctx, &locations, 1, false);
        resizeColumn(ctx, values, n, QUILLET_SITE("values"));
        resizeColumn(ctx, locations, n, QUILLET_SITE("locations"));
    });
    const auto bytes = static_cast<size_t>(n) * sizeof(double);
    const int64_t liveBefore = host::allocationStats().liveBytes;
    host::resetPeak();
    size_t next = 0;
    int32_t kept = 0;
    for (auto _ : state) {
        const PeakList& input = inputs[next];
        next = next + 1 == inputs.size() ? 0 : next + 1;
        host::runHostCall([&](const CallContext* ctx) {
            values->size[0] = n;
            locations->size[0] = n;
            std::memcpy(values->data, input.values.data(), bytes);
            std::memcpy(locations->data, input.locations.data(), bytes);
            removePeaksSeparatedByLessThanMinPeakDistance(ctx, values, locations, distance);
        });
        kept = numel(locations);
        benchmark::DoNotOptimize(kept);
    }
    const int64_t peakExtra = host::allocationStats().peakBytes - liveBefore;
    state.counters["peak_heap_per_peak"] = static_cast<double>(peakExtra) / n;
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * n);
    dynArrayFree(&locations);
    dynArrayFree(&values);
}

BENCHMARK(BM_PeakDistance)
    ->ArgsProduct({{10000, 1000000, 2200000}, {Noise, NoiseNear, Falling, Rising}})
    ->ArgNames({"peaks", "shape"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
