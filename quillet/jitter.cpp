#include "quillet/jitter.h"

#include <algorithm>
#include <cmath>

#include "quillet/bilevel_internal.h"
#include "quillet/options.h"

namespace quillet {
namespace {

void checkOptions(const JitterOptions& o) {
    if (o.nominalFrequency) requireOption(option::nominalFrequency, *o.nominalFrequency);
    if (o.nominalPhase) {
        requireOption(option::nominalPhase, *o.nominalPhase);
        if (!o.nominalFrequency) throw OptionError("nominal_phase", "come with a nominal frequency");
    }
    requireOption(option::maxN, static_cast<double>(o.maxN));
}

JitterFigures figuresOf(const std::vector<double>& values) {
    const ReadoutStatistics s = readoutStatistics(values.data(), values.size());
    return {s.count, s.mean, s.std, s.max - s.min, s.min, s.max};
}

// values minus their mean (NaN values left out of it), in place; the mean.
double subtractMean(std::vector<double>& values) {
    const double mean = readoutStatistics(values.data(), values.size()).mean;
    for (double& v : values) v -= mean;
    return mean;
}

// t[k + step] - t[k] for every k that has one.
std::vector<double> spans(const std::vector<double>& t, std::size_t step) {
    std::vector<double> out;
    for (std::size_t k = 0; k + step < t.size(); ++k) out.push_back(t[k + step] - t[k]);
    return out;
}

// The figures of the spans t[k + step] - t[k] minus their mean, in one pass
// and without keeping them (one per N of the N-period jitter): each span is
// taken less `expected` (about their mean), so that its sum of squares
// keeps the jitter's digits; their mean is 0 by definition.
JitterFigures spanFigures(const std::vector<double>& t, std::size_t step, double expected) {
    if (t.size() <= step) return {};
    const std::size_t n = t.size() - step;
    double sum = 0;
    double squares = 0;
    double low = INFINITY;
    double high = -INFINITY;
    for (std::size_t k = 0; k < n; ++k) {
        const double d = (t[k + step] - t[k]) - expected;
        sum += d;
        squares += d * d;
        low = std::min(low, d);
        high = std::max(high, d);
    }
    const double count = static_cast<double>(n);
    const double mean = sum / count;
    const double rms = n < 2 ? NAN : std::sqrt(std::max(0.0, (squares - sum * mean) / (count - 1)));
    return {static_cast<std::int64_t>(n), 0.0, rms, high - low, low - mean, high - mean};
}

// The ideal clock, edge k at phase + k * interval: the given one, or the
// least-squares line through (k, t[k]), formed about the means of k and t.
struct IdealClock {
    double phase;
    double interval;  // between successive edges timed
};

IdealClock idealClockOf(const std::vector<double>& t, const JitterOptions& o, std::size_t edgesPerPeriod) {
    const double n = static_cast<double>(t.size());
    if (o.nominalFrequency) {
        const double interval = 1 / (*o.nominalFrequency * static_cast<double>(edgesPerPeriod));
        if (o.nominalPhase) return {*o.nominalPhase, interval};
        double sum = 0;
        for (std::size_t k = 0; k < t.size(); ++k) sum += t[k] - static_cast<double>(k) * interval;
        return {sum / n, interval};
    }
    double sum = 0;
    for (double v : t) sum += v;
    const double tMean = sum / n;
    const double kMean = (n - 1) / 2;
    double skk = 0;
    double skt = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
        const double dk = static_cast<double>(k) - kMean;
        skk += dk * dk;
        skt += dk * (t[k] - tMean);
    }
    const double slope = skt / skk;
    return {tMean - slope * kMean, slope};
}

}  // namespace

JitterResult jitter(Samples x, Samples t, const JitterOptions& options) {
    checkOptions(options);
    BilevelOptions b = options.levels;
    b.aberrations = false;
    b.lines = false;
    b.cycles = true;
    const BilevelResult bilevel = bilevelMetrics(x, t, b);

    JitterResult r{};
    EdgeTimes edges = edgeTimesOf(bilevel.transitions, options.edges, windowOf(t, b.xLim));
    r.edgeTimes = std::move(edges.times);
    r.polarity = std::move(edges.polarity);
    const std::size_t step = options.edges == EdgeChoice::Both ? 2 : 1;
    const std::vector<double>& e = r.edgeTimes;

    const IdealClock ideal = e.empty() ? IdealClock{NAN, NAN} : idealClockOf(e, options, step);
    r.idealPhase = ideal.phase;
    r.idealPeriod = ideal.interval * static_cast<double>(step);
    for (std::size_t k = 0; k < e.size(); ++k)
        r.tie.push_back((e[k] - ideal.phase) - ideal.interval * static_cast<double>(k));

    r.periodJitter = spans(e, step);
    r.cycleToCycle = spans(r.periodJitter, step);
    r.meanPeriod = subtractMean(r.periodJitter);

    r.figures.push_back({"tie", figuresOf(r.tie)});
    r.figures.push_back({"period", figuresOf(r.periodJitter)});
    r.figures.push_back({"cycle_to_cycle", figuresOf(r.cycleToCycle)});
    for (std::int64_t n = 2; n <= options.maxN; ++n)
        r.figures.push_back({"n_period_" + std::to_string(n),
                             spanFigures(e, step * static_cast<std::size_t>(n), static_cast<double>(n) * r.meanPeriod)});

    r.dutyCycleDistortion = (bilevel.positivePulseWidth - bilevel.negativePulseWidth) / 2;
    r.dutyCycleDistortionPercent = r.dutyCycleDistortion / bilevel.period * 100;
    return r;
}

JitterResult jitter(Samples x, double sampleInterval, const JitterOptions& options) {
    requireHostSize("x", x.size);
    return jitter(x, instantsOf(x.size, sampleInterval), options);
}

JitterResult jitter(Samples x, const JitterOptions& options) { return jitter(x, 1.0, options); }

}  // namespace quillet
