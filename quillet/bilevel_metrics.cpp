#include "quillet/bilevel_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "host/host_messages.h"
#include "measure/src/bilevel_rows.h"
#include "measure/src/transition_values.h"
#include "quillet/bilevel_internal.h"
#include "quillet/call.h"
#include "quillet/kept_arrays_internal.h"
#include "quillet/options.h"
#include "quillet/readout_units.h"
#include "quillet/values_internal.h"

namespace quillet {
namespace {

// Records for every line the entry point stores: 10, and with aberrations
// the five of their extremes and settling points. Fewer records are fewer
// blocks to make, export and read back.
int32_t lineRecords(bool aberrations) { return aberrations ? 15 : 10; }

const char* const kLineNames[] = {
    "upper_band_top",  "upper_band_bottom", "upper_ref",        "mid_ref",          "lower_ref",
    "lower_band_top",  "lower_band_bottom", "lower_crossings",  "mid_crossings",    "upper_crossings",
    "preshoot_minima", "preshoot_maxima",   "postshoot_minima", "postshoot_maxima", "settling_points"};

void checkOptions(const BilevelOptions& o) {
    if (o.stateLevels) requireNumbers(option::stateLevels, *o.stateLevels);
    requireOption(option::tolerance, o.tolerance);
    requireNumbers(option::refLevels, o.refLevels);
    if (o.xLim) requireNumbers(option::xLim, *o.xLim);
    if (o.seekDuration) requireOption(option::seekDuration, *o.seekDuration);
}

std::int64_t countOf(double value) { return std::isnan(value) ? 0 : static_cast<std::int64_t>(value); }

// +1 when the record's first state sample lies in the lower state, -1 in
// the upper state, NaN without one. Transitions alternate in direction
// (between two of them in the same direction the waveform would pair two
// state samples in opposite states), so this is the first one's polarity.
// The state bounds are the computation's own: its level lines 2 and 6, the
// upper band's bottom and the lower band's top.
double firstPolarity(Samples x, const BilevelLines& lines) {
    const Samples upperBand = lines.y(1);
    const Samples lowerBand = lines.y(5);
    if (upperBand.size == 0 || lowerBand.size == 0) return NAN;
    const double upperStateBound = upperBand.data[0];
    const double lowerStateBound = lowerBand.data[0];
    for (std::size_t i = 0; i < x.size; ++i) {
        const double v = x.data[i];
        if (v < lowerStateBound) return 1.0;
        if (v > upperStateBound) return -1.0;
    }
    return NAN;
}

ResultArray<double> copyOf(Samples values) {
    ResultArray<double> copy = unsetKeptResultArray<double>(values.size);
    if (values.size > 0) std::memcpy(copy.data(), values.data, values.size * sizeof(double));
    return copy;
}

ResultArray<double> nans(std::size_t size) {
    ResultArray<double> out = unsetKeptResultArray<double>(size);
    std::fill(out.begin(), out.end(), NAN);
    return out;
}

// The per-transition rows from the crossing marks (records 8 to 10).
BilevelTransitions transitionsOf(const BilevelLines& lines, double polarity) {
    BilevelTransitions tr;
    tr.lowerCrossTimes = copyOf(lines.x(7));
    tr.midCrossTimes = copyOf(lines.x(8));
    tr.upperCrossTimes = copyOf(lines.x(9));
    const double* lowerRef = lines.y(7).data;
    const double* upperRef = lines.y(9).data;
    const size_t m = tr.midCrossTimes.size();
    tr.polarity = unsetKeptResultArray<double>(m);
    tr.durations = unsetKeptResultArray<double>(m);
    tr.slewRates = unsetKeptResultArray<double>(m);
    for (size_t k = 0; k < m; ++k, polarity = -polarity) {
        const bool rising = polarity > 0;
        const double startInstant = rising ? tr.lowerCrossTimes[k] : tr.upperCrossTimes[k];
        const double endInstant = rising ? tr.upperCrossTimes[k] : tr.lowerCrossTimes[k];
        const double duration = transition_value::duration(startInstant, endInstant);
        tr.polarity[k] = polarity;
        tr.durations[k] = duration;
        tr.slewRates[k] = rising ? transition_value::slewRate(lowerRef[k], upperRef[k], duration)
                                 : transition_value::slewRate(upperRef[k], lowerRef[k], duration);
    }
    tr.preshoots = nans(m);
    tr.overshoots = nans(m);
    tr.undershoots = nans(m);
    tr.settlingTimes = nans(m);
    return tr;
}

// The per-transition aberrations from the extremes and settling points of
// records 11 to 15, with the percentages formed as the computation forms
// them. These records leave out a last transition whose windows run past
// the record's end; its elements stay NaN.
void addAberrations(const BilevelLines& lines, double lower, double upper, BilevelTransitions& tr) {
    const double* preMin = lines.y(10).data;
    const double* preMax = lines.y(11).data;
    const double* postMin = lines.y(12).data;
    const double* postMax = lines.y(13).data;
    const Samples settled = lines.x(14);
    const double span = upper - lower;
    using transition_value::shootPercent;
    const size_t count = std::min(settled.size, tr.polarity.size());
    for (size_t k = 0; k < count; ++k) {
        const double p = tr.polarity[k];
        const double initial = polaritySelect(p, lower, upper);
        const double final = polaritySelect(p, upper, lower);
        const double preshootBelow = shootPercent(preMin[k], initial, span);
        const double preshootAbove = shootPercent(initial, preMax[k], span);
        const double postAbove = shootPercent(final, postMax[k], span);
        const double postBelow = shootPercent(postMin[k], final, span);
        tr.preshoots[k] = p > 0 ? preshootBelow : preshootAbove;
        tr.overshoots[k] = p > 0 ? postAbove : postBelow;
        tr.undershoots[k] = p > 0 ? postBelow : postAbove;
        tr.settlingTimes[k] = transition_value::settlingTime(settled.data[k], tr.midCrossTimes[k]);
    }
}

Arg refLevelsRow(const BilevelOptions& o) { return row({o.refLevels[0], o.refLevels[1], o.refLevels[2]}); }

// The levels of a call that the entry point refused, as it formed them:
// estimated state levels from a call whose NaN tolerance leaves no state
// sample, so that it finds no transition; the state bounds and reference
// levels from the level lines of a call without samples.
BilevelLevels levelsOf(Samples x, Samples t, const BilevelOptions& o) {
    std::array<double, 2> levels{};
    if (o.stateLevels) {
        levels = *o.stateLevels;
    } else {
        const std::vector<Value> estimated =
            call("BilevelMetrics",
                 {column(x.data, x.size), column(t.data, t.size), true, row({0.0, 0.0}), NAN, refLevelsRow(o), 0.0,
                  row({0.0, 0.0}), false, false, false, 0.0},
                 1);
        levels = {estimated[0].numbers[0], estimated[0].numbers[1]};
    }
    const std::vector<Value> r = call("BilevelMetrics",
                                      {column(nullptr, 0), column(nullptr, 0), false, row({levels[0], levels[1]}),
                                       o.tolerance, refLevelsRow(o), 0.0, row({0.0, 0.0}), false, false, true, 7.0},
                                      5);
    // Records 2 to 6: upper state bound, upper, middle, lower reference level, lower state bound.
    const auto level = [&r](int32_t k) { return fieldOf(r[4], k, "yData").numbers[0]; };
    return {level(5), level(1), {level(4), level(3), level(2)}};
}

// The refusal of a call by the entry point, explained where the caller's
// data or options explain it: SampleError for a transition whose crossings
// cannot be found (only those searches check an assignment), OptionError
// for a tolerance too wide for settling (with increasing reference levels
// and t as long as x, only the settling search reaches outside the record,
// when the last state sample before a transition already lies in its final
// band, which takes half the amplitude); otherwise the error as it is.
[[noreturn]] void throwExplained(const Error& error, Samples x, Samples t, const BilevelOptions& o) {
    if (error.identifier() == host::id::SubAssignMismatch)
        if (std::optional<SampleError> fault = crossingFault(x, t, levelsOf(x, t, o), o.tolerance, o.refLevels))
            throw *fault;
    if (error.identifier() == host::id::IndexOutOfRange && o.aberrations && o.tolerance >= 50)
        throw OptionError("tolerance", "be below 50 % with aberrations, not " + numberText(o.tolerance) +
                                           " %: a state sample before a transition lies inside its final band, "
                                           "so no settling instant can be found");
    throw error;
}

// The readouts, rows and lines of a call from its results, read where the
// host wrote them.
void readResults(const std::vector<host::ArrayPtr>& r, Samples x, const std::array<double, 2>& xLim,
                 const BilevelOptions& options, BilevelResult& result) {
    const double* levels = host::doubleData(r[0].get());
    const double lower = levels[0];
    const double upper = levels[1];
    using namespace bilevel_row;
    const double* transitions = host::doubleData(r[1].get());
    const double* aberrations = host::doubleData(r[2].get());
    const double* cycles = host::doubleData(r[3].get());
    const BilevelLines lines{r[4].get()};
    result.lowerLevel = lower;
    result.upperLevel = upper;
    result.amplitude = transitions[Amplitude];
    result.risingCount = countOf(transitions[RisingCount]);
    result.riseTime = transitions[RiseTime];
    result.riseSlewRate = transitions[RiseSlewRate];
    result.fallingCount = countOf(transitions[FallingCount]);
    result.fallTime = transitions[FallTime];
    result.fallSlewRate = transitions[FallSlewRate];
    result.risePreshoot = aberrations[RisePreshoot];
    result.riseOvershoot = aberrations[RiseOvershoot];
    result.riseUndershoot = aberrations[RiseUndershoot];
    result.riseSettlingTime = aberrations[RiseSettlingTime];
    result.fallPreshoot = aberrations[FallPreshoot];
    result.fallUndershoot = aberrations[FallUndershoot];
    result.fallOvershoot = aberrations[FallOvershoot];
    result.fallSettlingTime = aberrations[FallSettlingTime];
    result.period = cycles[Period];
    result.frequency = cycles[Frequency];
    result.positivePulseCount = countOf(cycles[PositivePulseCount]);
    result.positivePulseWidth = cycles[PositivePulseWidth];
    result.positiveDutyCycle = cycles[PositiveDutyCycle];
    result.negativePulseCount = countOf(cycles[NegativePulseCount]);
    result.negativePulseWidth = cycles[NegativePulseWidth];
    result.negativeDutyCycle = cycles[NegativeDutyCycle];
    result.transitions = transitionsOf(lines, firstPolarity(x, lines));
    if (options.aberrations) addAberrations(lines, lower, upper, result.transitions);
    const CountedTransitions counted = countedTransitions(result.transitions, lines, xLim, options.aberrations);
    if (options.cycles) result.cycles = cyclesOf(result.transitions, counted);
    result.statistics = statisticsOf(result, lines, counted, options.aberrations, options.cycles);
    if (options.lines) {
        const int32_t count = lineRecords(options.aberrations);
        for (int32_t k = 0; k < count; ++k)
            result.lines.push_back({kLineNames[k], copyOf(lines.x(k)), copyOf(lines.y(k))});
    }
}

}  // namespace

namespace {

// The readouts in order, each with its value: 9 of the transitions, 8 of
// aberrations, 8 of cycles.
struct ReadoutField {
    const char* name;
    double (*value)(const BilevelResult&);
};
constexpr ReadoutField kReadouts[] = {
    {"lower_level", [](const BilevelResult& r) { return r.lowerLevel; }},
    {"upper_level", [](const BilevelResult& r) { return r.upperLevel; }},
    {"amplitude", [](const BilevelResult& r) { return r.amplitude; }},
    {"rising_count", [](const BilevelResult& r) { return static_cast<double>(r.risingCount); }},
    {"rise_time", [](const BilevelResult& r) { return r.riseTime; }},
    {"rise_slew_rate", [](const BilevelResult& r) { return r.riseSlewRate; }},
    {"falling_count", [](const BilevelResult& r) { return static_cast<double>(r.fallingCount); }},
    {"fall_time", [](const BilevelResult& r) { return r.fallTime; }},
    {"fall_slew_rate", [](const BilevelResult& r) { return r.fallSlewRate; }},
    {"rise_preshoot", [](const BilevelResult& r) { return r.risePreshoot; }},
    {"rise_overshoot", [](const BilevelResult& r) { return r.riseOvershoot; }},
    {"rise_undershoot", [](const BilevelResult& r) { return r.riseUndershoot; }},
    {"rise_settling_time", [](const BilevelResult& r) { return r.riseSettlingTime; }},
    {"fall_preshoot", [](const BilevelResult& r) { return r.fallPreshoot; }},
    {"fall_overshoot", [](const BilevelResult& r) { return r.fallOvershoot; }},
    {"fall_undershoot", [](const BilevelResult& r) { return r.fallUndershoot; }},
    {"fall_settling_time", [](const BilevelResult& r) { return r.fallSettlingTime; }},
    {"period", [](const BilevelResult& r) { return r.period; }},
    {"frequency", [](const BilevelResult& r) { return r.frequency; }},
    {"positive_pulse_count", [](const BilevelResult& r) { return static_cast<double>(r.positivePulseCount); }},
    {"positive_pulse_width", [](const BilevelResult& r) { return r.positivePulseWidth; }},
    {"positive_duty_cycle", [](const BilevelResult& r) { return r.positiveDutyCycle; }},
    {"negative_pulse_count", [](const BilevelResult& r) { return static_cast<double>(r.negativePulseCount); }},
    {"negative_pulse_width", [](const BilevelResult& r) { return r.negativePulseWidth; }},
    {"negative_duty_cycle", [](const BilevelResult& r) { return r.negativeDutyCycle; }},
};
constexpr std::size_t kReadoutCount = std::size(kReadouts);
constexpr std::size_t kTransitionReadouts = bilevel_row::TransitionsSize;
constexpr std::size_t kAberrationReadouts = bilevel_row::AberrationsSize;

// Their units, looked up once: every call gives the same.
const std::array<std::string, kReadoutCount>& readoutUnits() {
    static const std::array<std::string, kReadoutCount> units = [] {
        std::array<std::string, kReadoutCount> out;
        for (std::size_t k = 0; k < kReadoutCount; ++k) out[k] = readoutUnit("pulse", kReadouts[k].name, {});
        return out;
    }();
    return units;
}

}  // namespace

std::vector<BilevelReadout> bilevelReadouts(const BilevelResult& r, bool aberrations, bool cycles) {
    const std::array<std::string, kReadoutCount>& units = readoutUnits();
    std::vector<BilevelReadout> readouts;
    readouts.reserve(kReadoutCount);
    const auto add = [&](std::size_t first, std::size_t end) {
        for (std::size_t k = first; k < end; ++k) readouts.push_back({kReadouts[k].name, units[k], kReadouts[k].value(r)});
    };
    add(0, kTransitionReadouts);
    if (aberrations) add(kTransitionReadouts, kTransitionReadouts + kAberrationReadouts);
    if (cycles) add(kTransitionReadouts + kAberrationReadouts, kReadoutCount);
    return readouts;
}

BilevelResult bilevelMetrics(Samples x, Samples t, const BilevelOptions& options) {
    requireHostSize("x", x.size);
    requireSameLength("t", t.size, "x", x.size);
    checkOptions(options);
    if (x.size == 0 && !options.stateLevels)
        throw OptionError("x", "hold at least one sample when the state levels are estimated");
    const std::array<double, 2> levels = options.stateLevels.value_or(std::array<double, 2>{0.0, 0.0});
    const std::array<double, 2> xLim = windowOf(t, options.xLim);
    const std::array<double, 2> span = windowOf(t, std::nullopt);
    const double seek = options.seekDuration.value_or((span[1] - span[0]) * 0.02);

    BilevelResult result{};
    try {
        callAndRead("BilevelMetrics",
                    {column(x.data, x.size), column(t.data, t.size), !options.stateLevels.has_value(),
                     row({levels[0], levels[1]}), options.tolerance, refLevelsRow(options), seek,
                     row({xLim[0], xLim[1]}), options.aberrations, options.cycles, true,
                     static_cast<double>(lineRecords(options.aberrations))},
                    5, [&](std::vector<host::ArrayPtr>& r) { readResults(r, x, xLim, options, result); });
    } catch (const Error& error) {
        throwExplained(error, x, t, options);
    }
    return result;
}

std::array<double, 2> windowOf(Samples t, const std::optional<std::array<double, 2>>& xLim) {
    if (xLim) return *xLim;
    return t.size == 0 ? std::array<double, 2>{0.0, 0.0} : std::array<double, 2>{t.data[0], t.data[t.size - 1]};
}

ResultArray<double> instantsOf(std::size_t n, double sampleInterval) {
    if (!(sampleInterval > 0) || std::isinf(sampleInterval))
        throw OptionError("sample_interval", "be a positive finite number");
    ResultArray<double> t = unsetKeptResultArray<double>(n);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i) * sampleInterval;
    return t;
}

BilevelResult bilevelMetrics(Samples x, double sampleInterval, const BilevelOptions& options) {
    requireHostSize("x", x.size);
    return bilevelMetrics(x, instantsOf(x.size, sampleInterval), options);
}

BilevelResult bilevelMetrics(Samples x, const BilevelOptions& options) {
    return bilevelMetrics(x, 1.0, options);
}

}  // namespace quillet
