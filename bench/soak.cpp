// Soak: many random calls, valid and invalid, of all eight entry points
// through the gateway. After every call the host's live blocks must be back
// where they were before its arrays were built, and the resident memory at
// the end must be that of the start (after a warm-up) within a small margin.
// Prints calls per second, the outcomes and the memory figures; exits 1 when
// a call leaked or the resident memory grew.
//   soak [CALLS [SEED]]   (default 1000000 calls, seed 1)
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gateway/entry_points.h"
#include "gateway/exports.h"
#include "host/host_api.h"

namespace {

using namespace quillet;
using host::ArrayPtr;

// Draws the arguments and faults of the random calls. Every choice comes from the one generator
// `random_`, so the same build with the same seed repeats the same calls, and adding, removing or
// reordering a single draw changes all calls after it. For each call `main` asks `argumentsOf`
// first and then, for some of them, `spoil`.
class CallMaker {
public:
    explicit CallMaker(uint64_t seed) : random_(seed) {}

    // The entry point's arguments after the name: valid forms with random
    // lengths and values (a computation may still refuse some of them).
    std::vector<ArrayPtr> argumentsOf(const std::string& name) {
        std::vector<ArrayPtr> args;
        // The order of the arrays is the calling convention of the entry point, so it must not be
        // changed. The five entry points without a branch of their own here fall through to
        // `spectralArguments`.
        if (name == "FindPeaks") {
            args.push_back(host::newDoubleColumn(noisy(length(0, 200), 1.0)));
            args.push_back(host::newCharRow("SortStr"));
            // Both words are seven characters long, the shorter one padded with a blank.
            args.push_back(host::newCharRow(chance(0.5) ? "descend" : "ascend "));
            args.push_back(host::newCharRow("Threshold"));
            args.push_back(host::newDoubleScalar(uniform(0.0, 0.3)));
            args.push_back(host::newCharRow("MinPeakHeight"));
            args.push_back(host::newDoubleScalar(chance(0.5) ? -INFINITY : uniform(-1.0, 1.0)));
            args.push_back(host::newCharRow("MinPeakDistance"));
            args.push_back(host::newDoubleScalar(uniform(0.0, 8.0)));
            args.push_back(host::newCharRow("NPeaks"));
            args.push_back(host::newDoubleScalar(chance(0.5) ? INFINITY : static_cast<double>(length(0, 20))));
        } else if (name == "BilevelMetrics") {
            // At least 4 samples, and a step above 0, so the time column strictly ascends.
            const size_t n = length(4, 400);
            const double dt = uniform(1e-3, 2.0);
            args.push_back(host::newDoubleColumn(pulses(n)));
            args.push_back(host::newDoubleColumn(ramp(n, 0.0, dt)));
            args.push_back(host::newLogicalScalar(chance(0.8)));
            args.push_back(host::newDoubleRow({0.0, 1.0}));
            args.push_back(host::newDoubleScalar(uniform(1.0, 5.0)));
            args.push_back(host::newDoubleRow({10.0, 50.0, 90.0}));
            args.push_back(host::newDoubleScalar(uniform(0.0, 5.0) * dt));
            // The upper end may lie inside the record or past it: with n = 100 and dt = 0.5 the
            // last sample is at 49.5, while the end is drawn from 15 to 60.
            args.push_back(host::newDoubleRow({0.0, static_cast<double>(n) * dt * uniform(0.3, 1.2)}));
            for (int flag = 0; flag < 3; ++flag) args.push_back(host::newLogicalScalar(chance(0.6)));
            args.push_back(host::newDoubleScalar(chance(0.9) ? 15.0 : static_cast<double>(length(0, 20))));
        } else if (name == "Statistics") {
            const size_t n = length(0, 300);
            // The step is at least 0.01, so the first column ascends; n may be 0, which makes both
            // columns empty.
            args.push_back(host::newDoubleColumn(ramp(n, uniform(-5, 5), uniform(0.01, 1))));
            args.push_back(host::newDoubleColumn(noisy(n, 3.0)));
        } else {
            spectralArguments(name, args);
        }
        return args;
    }

    // One fault put into a valid call: another name, one argument too few or
    // too many, an argument of the wrong class, complexity, size or value,
    // or one result too many. Returns the result count to ask for.
    int32_t spoil(std::string& name, std::vector<ArrayPtr>& args, int32_t outCount) {
        // `args` must not be empty, or size() - 1 would wrap around; `argumentsOf` puts in at
        // least two arrays.
        const size_t at = static_cast<size_t>(length(0, args.size() - 1));
        switch (length(0, 8)) {
            // Flips the case of an ASCII letter: 'F' (0x46) becomes 'f' (0x66), so "FindPeaks" is
            // asked for as "findPeaks".
            case 0: name[0] = static_cast<char>(name[0] ^ 0x20); break;
            case 1: args.pop_back(); break;
            case 2: args.push_back(host::newDoubleScalar(1.0)); break;
            case 3: args[at] = host::newCharRow("x"); break;
            case 4: args[at] = host::newComplexMatrix(1, 1); break;
            case 5: args[at] = host::newDoubleMatrix(2, 3); break;
            case 6: args[at] = host::newDoubleScalar(NAN); break;
            case 7: args[at] = host::newDoubleMatrix(0, 0); break;
            default: return outCount + 1;
        }
        return outCount;
    }

    // The draw lies in [0, 1), so p = 0 never succeeds and p = 1 always does.
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
    // Both ends are included, so an index into n items needs hi = n - 1, and lo must not exceed
    // hi.
    size_t length(size_t lo, size_t hi) { return std::uniform_int_distribution<size_t>(lo, hi)(random_); }

private:
    // Draws from [lo, hi). Equal bounds occur too: a spectrum of one bin has top = 0, and the draw
    // is then 0.
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }

    // Each value has a chance of 0.002 to be NaN, so about a third of the columns of 200 values
    // hold at least one (1 - 0.998^200 = 0.33). The remaining values lie within plus or minus
    // `scale`.
    std::vector<double> noisy(size_t n, double scale) {
        std::vector<double> v(n);
        for (double& e : v) e = chance(0.002) ? NAN : scale * uniform(-1.0, 1.0);
        return v;
    }

    // Each value is computed from its index instead of by repeated addition, so rounding errors do
    // not add up along a long column.
    std::vector<double> ramp(size_t n, double start, double step) {
        std::vector<double> v(n);
        for (size_t k = 0; k < n; ++k) v[k] = start + static_cast<double>(k) * step;
        return v;
    }

    // A train of pulses between 0 and 1 with ringing and noise.
    std::vector<double> pulses(size_t n) {
        // The period may exceed the record: with n = 10 and a period of 80 the level stays at 1
        // and there is no edge at all.
        const size_t period = length(4, 80);
        std::vector<double> v(n);
        for (size_t k = 0; k < n; ++k) {
            const size_t phase = k % period;
            const double level = phase < period / 2 ? 1.0 : 0.0;
            // Adds 0.1, 0.054 and -0.042 at the first three samples of a period. With a period of
            // 4 or 5 the high half has only two samples, so the third falls on the low level.
            const double ring = phase < 3 ? 0.1 * std::cos(static_cast<double>(phase)) : 0.0;
            v[k] = level + ring + uniform(-0.01, 0.01);
        }
        return v;
    }

    // A spectrum over ascending frequencies with a few tones on a floor.
    std::vector<double> spectrum(size_t n) {
        std::vector<double> v(n);
        for (double& e : v) e = uniform(1e-6, 1e-4);
        // Up to six tones. Two may hit the same bin, where the later one replaces the earlier. The
        // test of n keeps n - 1 from wrapping for an empty spectrum.
        for (size_t tone = length(0, 6); tone > 0 && n > 0; --tone) v[length(0, n - 1)] = uniform(0.01, 1.0);
        return v;
    }

    // Appends the arguments of the spectral entry points: the two columns first, then what the
    // named one needs. A new spectral entry point with other arguments needs its own branch, or it
    // gets those of the last one.
    void spectralArguments(const std::string& name, std::vector<ArrayPtr>& args) {
        // At least one bin, since n - 1 is unsigned and would wrap for 0.
        const size_t n = length(1, 256);
        const double df = uniform(0.1, 10.0);
        const double top = static_cast<double>(n - 1) * df;
        args.push_back(host::newDoubleColumn(ramp(n, 0.0, df)));
        args.push_back(host::newDoubleColumn(spectrum(n)));
        // These three take the density before the frequencies, the others the frequencies first.
        if (name == "computeChannelPower" || name == "OBW" || name == "ACPR") std::swap(args[0], args[1]);
        if (name == "computeChannelPower" || name == "OBW") {
            const double f1 = uniform(0.0, top);
            args.push_back(host::newDoubleScalar(f1));
            // Drawn upward from f1, so the band is never reversed.
            args.push_back(host::newDoubleScalar(uniform(f1, top)));
            if (name == "OBW") args.push_back(host::newDoubleScalar(uniform(1.0, 100.0)));
        } else if (name == "ACPR") {
            const size_t offsets = length(0, 4);
            args.push_back(host::newDoubleScalar(top / 2));
            // Offsets at multiples of top / 8 around the centre top / 2. With four of them the
            // farthest is top / 2, which puts its channels' centres at 0 and `top`, so that half
            // of each channel lies outside the spectrum.
            args.push_back(host::newDoubleColumn(ramp(offsets, top / 8, top / 8)));
            // The count may be smaller than the number of offsets in the column, down to 0.
            args.push_back(host::newDoubleScalar(static_cast<double>(length(0, offsets))));
            args.push_back(host::newDoubleScalar(top / 10));
            args.push_back(host::newDoubleScalar(static_cast<double>(length(1, 3))));
            args.push_back(host::newDoubleScalar(uniform(0.1, 1.0)));
            args.push_back(host::newDoubleScalar(top / 10));
        } else {
            args.push_back(host::newDoubleScalar(df * uniform(0.5, 3.0)));
            for (int flag = 0; flag < 3; ++flag) args.push_back(host::newLogicalScalar(chance(0.5)));
            if (name == "HarmonicDistortion") args.push_back(host::newDoubleScalar(static_cast<double>(length(1, 8))));
        }
    }

    std::mt19937_64 random_;
};

// The second field of statm is the resident set in pages, hence the product with the page size. If
// the file cannot be read, the result is 0.
int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

double mebibytes(int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
    const int64_t calls = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    // One call in a hundred: 10000 of the default million. Below 100 calls this is 0, and the
    // reading is taken before the first call.
    const int64_t warmUp = calls / 100;
    CallMaker maker(seed);
    std::map<std::string, int64_t> outcomes;
    int64_t leakingCalls = 0, invalidCalls = 0;
    int64_t residentAfterWarmUp = 0, residentHighest = 0;
    const int64_t residentAtStart = residentBytes();
    const auto started = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < calls; ++i) {
        if (i == warmUp) residentAfterWarmUp = residentBytes();
        // Taken before the inner block, which owns the call's arrays; they must be gone when the
        // count is compared after it.
        const int64_t liveBefore = host::allocationStats().liveBlocks;
        {
            const EntryPoint& entry = entryPointTable[maker.length(0, EntryPointCount - 1)];
            // A copy, because `spoil` may change the name. The arguments are drawn while it is
            // still valid, since `argumentsOf` chooses its branch by it.
            std::string name = entry.name;
            std::vector<ArrayPtr> args = maker.argumentsOf(name);
            int32_t outCount = static_cast<int32_t>(maker.length(0, static_cast<size_t>(entry.outputCount)));
            if (maker.chance(0.3)) {
                outCount = maker.spoil(name, args, outCount);
                ++invalidCalls;
            }
            // The raw pointers are gathered only after `spoil`, which may replace, remove or add
            // arrays; pointers taken earlier would no longer match `args`.
            ArrayPtr nameArray = host::newCharRow(name);
            std::vector<HostArray*> inputs{nameArray.get()};
            for (const ArrayPtr& arg : args) inputs.push_back(arg.get());
            try {
                // The results are not kept, so they are released at the end of this statement.
                host::callGateway(&xavFunction, inputs, outCount);
                ++outcomes["success"];
            } catch (const host::CallError& error) {
                // A refused call is an expected outcome, counted by its identifier. Any other
                // exception is not caught here and ends the run.
                ++outcomes[error.report().identifier];
            }
        }
        // The baseline is taken anew for each call, so a block left alive counts against one call
        // and not against all later ones. Only the first such call is reported.
        if (host::allocationStats().liveBlocks != liveBefore) {
            if (leakingCalls++ == 0) std::fprintf(stderr, "call %lld left host blocks alive\n", static_cast<long long>(i));
        }
        // A sample every 100000 calls; a rise and fall between two samples does not show in the
        // highest figure.
        if (i % 100000 == 0) residentHighest = std::max(residentHighest, residentBytes());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const int64_t residentAtEnd = residentBytes();
    residentHighest = std::max(residentHighest, residentAtEnd);
    const host::AllocationStats stats = host::allocationStats();

    std::printf("calls             %lld (%lld with a fault put in), seed %llu\n", static_cast<long long>(calls),
                static_cast<long long>(invalidCalls), static_cast<unsigned long long>(seed));
    std::printf("time              %.2f s, %.0f calls/s\n", seconds, static_cast<double>(calls) / seconds);
    std::printf("host blocks       %lld allocated, %lld live at the end, %lld calls leaked\n",
                static_cast<long long>(stats.allocations), static_cast<long long>(stats.liveBlocks),
                static_cast<long long>(leakingCalls));
    std::printf("host peak         %.3f MiB live\n", mebibytes(stats.peakBytes));
    std::printf("resident memory   %.2f MiB at start, %.2f MiB after %lld calls, %.2f MiB at the end, %.2f MiB highest\n",
                mebibytes(residentAtStart), mebibytes(residentAfterWarmUp), static_cast<long long>(warmUp),
                mebibytes(residentAtEnd), mebibytes(residentHighest));
    std::printf("outcomes\n");
    for (const auto& [outcome, count] : outcomes)
        std::printf("  %-45s %lld\n", outcome.c_str(), static_cast<long long>(count));
    // Flat: within 1 MiB of the resident memory after the warm-up.
    const bool flat = residentAtEnd - residentAfterWarmUp <= (1 << 20);
    // The test is one-sided: a fall always passes. From 20 MiB after the warm-up, 20.9 MiB at the
    // end is flat and 21.5 MiB is not. The highest figure plays no part in it.
    if (!flat) std::printf("resident memory grew by %.2f MiB\n", mebibytes(residentAtEnd - residentAfterWarmUp));
    return leakingCalls == 0 && flat ? 0 : 1;
}
