// HarmonicDistortion (6 orders) and ImodDistortion through the gateway on
// synthetic one-sided densities of n bins, 1 Hz apart: a noise floor of
// exponentially distributed bins (a periodogram's) drawn with splitmix64,
// tones with a three-bin main lobe, a DC bin. bench/compare_distortion.py
// rebuilds the same spectra in NumPy for its peer. ns_per_bin is the time of
// one call over n; peak_heap_per_input_byte is the host's peak extra heap of
// one call over the bytes of the two input columns.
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

double uniform(uint64_t counter) { return (static_cast<double>(splitmix64(counter) >> 11) + 1.0) * 0x1p-53; }

constexpr double kFloor = 1e-9;  // mean noise density
constexpr double kEnbw = 1.5;    // the rbw of the spectra (a Hann window's, in bins)

// A tone of power p (rbw x peak density) at bin k, its lobe a quarter of the
// peak on each side.
void addTone(std::vector<double>& pxx, size_t k, double p) {
    pxx[k] += p / kEnbw;
    pxx[k - 1] += p / kEnbw / 4;
    pxx[k + 1] += p / kEnbw / 4;
}

// The noise floor, a DC bin and the tones of the benchmark: for one tone the
// fundamental at bin n / 100 + 7 with harmonics 2 ... 6 at 40 + 10 h dB
// below it; for two tones bins n / 4 and n / 4 + n / 100 + 3 with their
// third-order products 60 dB down.
std::vector<double> densityOf(int64_t n, bool twoTones) {
    std::vector<double> pxx(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) pxx[static_cast<size_t>(i)] = -std::log(uniform(static_cast<uint64_t>(i))) * kFloor;
    pxx[0] += 1e-4;
    if (!twoTones) {
        const size_t k0 = static_cast<size_t>(n / 100 + 7);
        addTone(pxx, k0, 1.0);
        for (size_t h = 2; h <= 6; ++h) addTone(pxx, h * k0, std::pow(10.0, -(40.0 + 10.0 * static_cast<double>(h)) / 10));
    } else {
        const size_t k1 = static_cast<size_t>(n / 4);
        const size_t k2 = k1 + static_cast<size_t>(n / 100 + 3);
        addTone(pxx, k1, 1.0);
        addTone(pxx, k2, 1.0);
        addTone(pxx, 2 * k1 - k2, 1e-6);
        addTone(pxx, 2 * k2 - k1, 1e-6);
    }
    return pxx;
}

void runDistortion(benchmark::State& state, const char* name, bool twoTones) {
    const int64_t n = state.range(0);
    std::vector<double> f(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) f[static_cast<size_t>(i)] = static_cast<double>(i);
    const host::ArrayPtr entry = host::newCharRow(name);
    const host::ArrayPtr xdata = host::newDoubleColumn(f);
    const host::ArrayPtr ydata = host::newDoubleColumn(densityOf(n, twoTones));
    const host::ArrayPtr rbw = host::newDoubleScalar(kEnbw);
    const host::ArrayPtr no = host::newLogicalScalar(false);
    const host::ArrayPtr orders = host::newDoubleScalar(6.0);
    std::vector<HostArray*> inputs{entry.get(), xdata.get(), ydata.get(), rbw.get(), no.get(), no.get(), no.get()};
    if (!twoTones) inputs.push_back(orders.get());
    const int32_t outCount = twoTones ? 5 : 6;

    double first = 0.0;
    const int64_t liveBefore = host::allocationStats().liveBytes;
    host::resetPeak();
    for (auto _ : state) {
        std::vector<host::ArrayPtr> results = host::callGateway(&xavFunction, inputs, outCount);
        first = host::doubleValues(results[0].get())[0];
        benchmark::DoNotOptimize(first);
    }
    const int64_t peakExtra = host::allocationStats().peakBytes - liveBefore;
    state.counters["peak_heap_per_input_byte"] = static_cast<double>(peakExtra) / (2.0 * static_cast<double>(n) * 8);
    state.counters["ns_per_bin"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["first_result"] = first;
}

void BM_HarmonicDistortion(benchmark::State& state) { runDistortion(state, "HarmonicDistortion", false); }
void BM_ImodDistortion(benchmark::State& state) { runDistortion(state, "ImodDistortion", true); }

BENCHMARK(BM_HarmonicDistortion)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImodDistortion)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
