/*
 * Measures each channel on its own, then pairs each chosen edge of the first with the nearest
 * chosen edge of the second. The mean of the differences, over the first channel's period, gives
 * the phase. The shorter overloads supply the instants and end in the one that takes them.
 */
#include "quillet/skew.h"

#include <algorithm>
#include <cmath>

#include "quillet/bilevel_internal.h"
#include "quillet/options.h"
#include "quillet/sample_error.h"

namespace quillet {
namespace {

// Skew reads only the transitions and the first channel's period, so the other parts are switched
// off, and cycles too for the second channel.
BilevelOptions levelsOnly(BilevelOptions o, bool cycles) {
    o.aberrations = false;
    o.lines = false;
    o.cycles = cycles;
    return o;
}

// One channel's measurement, its refusals naming it: its samples as
// `samples` (x1, x2), its options with `prefix` before their key.
BilevelResult channel(Samples x, Samples t, const BilevelOptions& o, bool cycles, const std::string& samples,
                      const std::string& prefix) {
    try {
        return bilevelMetrics(x, t, levelsOnly(o, cycles));
    } catch (const OptionError& error) {
        const std::string& key = error.key();
        // Both channels share the instants, so these keys keep their name without a prefix.
        if (key == "t" || key == "sample_interval") throw;
        throw OptionError(key == "x" ? samples : prefix + key, error.rule(), error.wrongType());
    } catch (const SampleError& error) {
        throw SampleError(error.index(), error.fault(), samples);
    }
}

// The instant of `edges` nearest to `at`; of two as near, the later.
double nearest(const std::vector<double>& edges, double at) {
    // Needs ascending edges and at least one of them: with none, the first return would read past
    // the end. For edges 1 and 3 and `at` 2, 1 < 1 is false, so 3 is returned.
    const auto later = std::lower_bound(edges.begin(), edges.end(), at);
    if (later == edges.begin()) return *later;
    if (later == edges.end()) return *(later - 1);
    return at - *(later - 1) < *later - at ? *(later - 1) : *later;
}

}  // namespace

SkewResult skew(Samples x1, Samples x2, Samples t, const SkewOptions& options) {
    requireSameLength("x2", x2.size, "x1", x1.size);
    requireSameLength("t", t.size, "x1", x1.size);
    const BilevelResult first = channel(x1, t, options.first, true, "x1", "");
    const BilevelResult second = channel(x2, t, options.second, false, "x2", "second_");
    const EdgeTimes from = edgeTimesOf(first.transitions, options.firstEdges, windowOf(t, options.first.xLim));
    // No window here: an edge near the limit of the first channel's window may have its nearest
    // partner outside it.
    const EdgeTimes to = edgeTimesOf(second.transitions, options.secondEdges, windowOf(t, std::nullopt));

    SkewResult r{};
    // Guards nearest(), which cannot take an empty list; the result's vectors then stay empty.
    if (!to.times.empty()) {
        r.firstEdgeTimes = from.times;
        for (double at : from.times) {
            const double match = nearest(to.times, at);
            r.secondEdgeTimes.push_back(match);
            r.delays.push_back(match - at);
        }
    }
    r.delay = readoutStatistics(r.delays.data(), r.delays.size());
    r.period = first.period;
    // A mean delay of 2 with a period of 8 gives 90 degrees; a negative mean, the second channel
    // leading, gives a negative phase.
    r.phase = r.delay.mean / r.period * 360;
    return r;
}

SkewResult skew(Samples x1, Samples x2, double sampleInterval, const SkewOptions& options) {
    requireHostSize("x1", x1.size);
    return skew(x1, x2, instantsOf(x1.size, sampleInterval), options);
}

SkewResult skew(Samples x1, Samples x2, const SkewOptions& options) { return skew(x1, x2, 1.0, options); }

}  // namespace quillet
