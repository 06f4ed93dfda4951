// jitter() against bilevelMetrics() without aberrations, through the C++ API,
// on a clock of 100 samples per period whose edges (linear, 4 samples wide)
// carry independent Gaussian jitter of sigma = 1 % of the period, each given
// the instants t = 0, 1, 2, ...:
//   BM_BilevelEntryPoint: the entry point with levels by histogram and
//     cycles, without display lines;
//   BM_BilevelMetrics: the C++ API's, which also takes the display lines;
//   BM_Jitter: the same, then TIE, period, cycle-to-cycle and N-period
//     jitter (N = 2 ... 50) of the rising edges.
// At 1e7 samples (1e5 edges) BM_Jitter also reports the measured rms over
// the expected one: tie_over_sigma, period_over_sqrt2_sigma and
// c2c_over_sqrt6_sigma, each 1 within 2 %.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "quillet/quillet.h"

namespace quillet {
namespace {

std::vector<double> jitteredClock(std::int64_t n) {
    std::mt19937_64 random(181);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    for (double start = 20.25; start + 160 < static_cast<double>(n); start += 100) {
        const double rising = start + normal(random);
        const double falling = start + 50 + normal(random);
        for (auto i = static_cast<std::int64_t>(std::ceil(rising - 2)); i <= static_cast<std::int64_t>(falling + 2); ++i) {
            const double up = std::clamp((static_cast<double>(i) - rising) / 4 + 0.5, 0.0, 1.0);
            const double down = std::clamp((falling - static_cast<double>(i)) / 4 + 0.5, 0.0, 1.0);
            x[static_cast<std::size_t>(i)] = std::min(up, down);
        }
    }
    return x;
}

std::vector<double> instantsOf(const std::vector<double>& x) {
    std::vector<double> t(x.size());
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i);
    return t;
}

void BM_BilevelMetrics(benchmark::State& state) {
    const std::vector<double> x = jitteredClock(state.range(0));
    const std::vector<double> t = instantsOf(x);
    BilevelOptions o;
    o.cycles = true;
    for (auto _ : state) benchmark::DoNotOptimize(bilevelMetrics(x, t, o));
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(x.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The entry point itself, without display lines or aberrations.
void BM_BilevelEntryPoint(benchmark::State& state) {
    const std::vector<double> x = jitteredClock(state.range(0));
    const std::vector<double> t = instantsOf(x);
    const double last = t.back();
    for (auto _ : state)
        benchmark::DoNotOptimize(call("BilevelMetrics",
                                      {column(x.data(), x.size()), column(t.data(), t.size()), true, row({0.0, 0.0}),
                                       2.0, row({10.0, 50.0, 90.0}), 0.0, row({0.0, last}), false, true, false, 0.0},
                                      4));
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(x.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double rmsOf(const JitterResult& r, const char* name) {
    for (const JitterFigure& f : r.figures)
        if (f.name == name) return f.figures.rms;
    return NAN;
}

void BM_Jitter(benchmark::State& state) {
    const std::vector<double> x = jitteredClock(state.range(0));
    const std::vector<double> t = instantsOf(x);
    JitterResult r;
    for (auto _ : state) {
        r = jitter(x, t);
        benchmark::DoNotOptimize(r);
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(x.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["edges"] = static_cast<double>(r.edgeTimes.size());
    // sigma is 1 sample; the record's instants are t = 0, 1, 2, ...
    state.counters["tie_over_sigma"] = rmsOf(r, "tie");
    state.counters["period_over_sqrt2_sigma"] = rmsOf(r, "period") / std::sqrt(2.0);
    state.counters["c2c_over_sqrt6_sigma"] = rmsOf(r, "cycle_to_cycle") / std::sqrt(6.0);
}

BENCHMARK(BM_BilevelEntryPoint)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilevelMetrics)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jitter)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
