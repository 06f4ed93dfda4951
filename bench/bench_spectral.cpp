// computeChannelPower, OBW and ACPR through the gateway on spectra of 1e6
// bins, and the spectrum of a record formed by the C++ API. Counters:
// seconds_per_bin (the figure to hold under 3 ns for the band measurements),
// seconds_per_channel for ACPR (against BM_ChannelPower/channel, the power of
// one channel-wide band) and peak_heap_bytes, the host's peak extra heap of
// one call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gateway/exports.h"
#include "host/host_api.h"
#include "quillet/spectrum.h"

namespace quillet {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A density of n bins from 0 to n - 1 Hz: a raised band around the middle
// over a floor with a deterministic ripple.
struct TestSpectrum {
    std::vector<double> f, Pxx;
};
TestSpectrum testSpectrum(int64_t n) {
    TestSpectrum s;
    for (int64_t i = 0; i < n; ++i) {
        const double x = (static_cast<double>(i) - static_cast<double>(n) / 2.0) / (static_cast<double>(n) / 20.0);
        s.f.push_back(static_cast<double>(i));
        s.Pxx.push_back(std::exp(-x * x) + 1e-6 * (1.5 + std::sin(static_cast<double>(i) * 0.37)));
    }
    return s;
}

// Times one entry point on the given inputs (after the name).
void runEntry(benchmark::State& state, const char* name, const std::vector<host::ArrayPtr>& args, int32_t outs,
              double binsPerCall, double channelsPerCall) {
    const host::ArrayPtr entry = host::newCharRow(name);
    std::vector<HostArray*> inputs{entry.get()};
    for (const host::ArrayPtr& arg : args) inputs.push_back(arg.get());
    const int64_t liveBefore = host::allocationStats().liveBytes;
    host::resetPeak();
    double first = 0.0;
    for (auto _ : state) {
        std::vector<host::ArrayPtr> results = host::callGateway(&xavFunction, inputs, outs);
        first = host::doubleValues(results[0].get())[0];
        benchmark::DoNotOptimize(first);
    }
    state.counters["peak_heap_bytes"] = static_cast<double>(host::allocationStats().peakBytes - liveBefore);
    state.counters["result"] = first;
    using C = benchmark::Counter;
    state.counters["seconds_per_bin"] = C(binsPerCall, C::kIsIterationInvariantRate | C::kInvert);
    if (channelsPerCall > 0)
        state.counters["seconds_per_channel"] = C(channelsPerCall, C::kIsIterationInvariantRate | C::kInvert);
}

constexpr int64_t kBins = 1000000;
// A channel of a tenth of the spectrum, as ACPR's channels below are.
constexpr double kChannel = kBins / 10.0;

// Arg 0: the whole spectrum as the band; arg 1: one channel-wide band.
void BM_ChannelPower(benchmark::State& state) {
    const TestSpectrum s = testSpectrum(kBins);
    const bool whole = state.range(0) == 0;
    const double f1 = whole ? -0.5 : kBins / 2.0 - kChannel / 2 + 0.25;
    const double f2 = whole ? kBins - 0.5 : kBins / 2.0 + kChannel / 2 + 0.25;
    std::vector<host::ArrayPtr> args;
    args.push_back(host::newDoubleColumn(s.Pxx));
    args.push_back(host::newDoubleColumn(s.f));
    args.push_back(host::newDoubleScalar(f1));
    args.push_back(host::newDoubleScalar(f2));
    runEntry(state, "computeChannelPower", args, 5, kBins, 1);
}
BENCHMARK(BM_ChannelPower)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OBW(benchmark::State& state) {
    const TestSpectrum s = testSpectrum(kBins);
    std::vector<host::ArrayPtr> args;
    args.push_back(host::newDoubleColumn(s.Pxx));
    args.push_back(host::newDoubleColumn(s.f));
    args.push_back(host::newDoubleScalar(-0.5));
    args.push_back(host::newDoubleScalar(kBins - 0.5));
    args.push_back(host::newDoubleScalar(99.0));
    runEntry(state, "OBW", args, 3, kBins, 0);
}
BENCHMARK(BM_OBW)->Unit(benchmark::kMillisecond);

// Four offsets (nine channels, each a tenth of the spectrum wide); arg: the
// filter code (0 none, 2 Gaussian BT 0.5, 3 root raised cosine 0.22).
void BM_ACPR(benchmark::State& state) {
    const TestSpectrum s = testSpectrum(kBins);
    const double shape = static_cast<double>(state.range(0));
    std::vector<host::ArrayPtr> args;
    args.push_back(host::newDoubleColumn(s.Pxx));
    args.push_back(host::newDoubleColumn(s.f));
    args.push_back(host::newDoubleScalar(kBins / 2.0 + 0.25));
    args.push_back(host::newDoubleColumn({kChannel, 2 * kChannel, 3 * kChannel, 4 * kChannel}));
    args.push_back(host::newDoubleScalar(4));
    args.push_back(host::newDoubleScalar(kChannel));
    args.push_back(host::newDoubleScalar(shape));
    args.push_back(host::newDoubleScalar(shape == 2 ? 0.5 : 0.22));
    args.push_back(host::newDoubleScalar(kChannel));
    runEntry(state, "ACPR", args, 2, kBins, 9);
}
BENCHMARK(BM_ACPR)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The spectrum of n samples of a sine in a deterministic ripple: one
// Hann-windowed periodogram (arg 0) or Welch segments of 4096 (arg 1).
void BM_Spectrum(benchmark::State& state) {
    const int64_t n = state.range(0);
    std::vector<double> x(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = std::sin(kTwoPi * 0.1234 * static_cast<double>(i)) +
                                    1e-3 * std::sin(static_cast<double>(i) * static_cast<double>(i) * 1e-3);
    SpectrumOptions options;
    if (state.range(1) == 1) options.segmentLength = 4096;
    double first = 0.0;
    for (auto _ : state) {
        Spectrum s = spectrum(x, 1000.0, options);
        first = s.pxx[1];
        benchmark::DoNotOptimize(first);
    }
    state.counters["result"] = first;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Spectrum)->Args({1000000, 0})->Args({1048576, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
