#include "quillet/bilevel_metrics.h"

#include <cmath>

#include "quillet/call.h"
#include "quillet/options.h"

namespace quillet {
namespace {

// Enough records for every line the entry point can store (1 to 15).
constexpr double kLineRecords = 15.0;

const char* const kLineNames[] = {"upper_band_top",  "upper_band_bottom", "upper_ref",       "mid_ref",
                                  "lower_ref",       "lower_band_top",    "lower_band_bottom", "lower_crossings",
                                  "mid_crossings",   "upper_crossings"};

void requireNumber(double value, const char* key) {
    if (std::isnan(value)) throw OptionError(key, "be a number, not NaN");
}

void requireNonNegative(double value, const char* key) {
    requireNumber(value, key);
    if (value < 0) throw OptionError(key, "not be negative");
}

template <size_t N>
void requireNumbers(const std::array<double, N>& values, const char* key) {
    for (double v : values)
        if (std::isnan(v)) throw OptionError(key, "hold numbers, not NaN");
}

void checkOptions(const BilevelOptions& o) {
    if (o.stateLevels) requireNumbers(*o.stateLevels, "state_levels");
    requireNonNegative(o.tolerance, "tolerance");
    requireNumbers(o.refLevels, "ref_levels");
    if (o.xLim) requireNumbers(*o.xLim, "x_lim");
    if (o.seekDuration) requireNonNegative(*o.seekDuration, "seek_duration");
}

std::int64_t countOf(double value) { return std::isnan(value) ? 0 : static_cast<std::int64_t>(value); }

// +1 when the record's first state sample lies in the lower state, -1 in
// the upper state, NaN without one. Transitions alternate in direction
// (between two of them in the same direction the waveform would pair two
// state samples in opposite states), so this is the first one's polarity.
// The bounds are formed as the computation forms them.
double firstPolarity(Samples x, double lower, double upper, double tolerance) {
    const double tol = ((upper - lower) / 100) * tolerance;
    const double lowerStateBound = tol + lower;
    const double upperStateBound = upper - tol;
    for (std::size_t i = 0; i < x.size; ++i) {
        const double v = x.data[i];
        if (v < lowerStateBound) return 1.0;
        if (v > upperStateBound) return -1.0;
    }
    return NAN;
}

// The per-transition rows from the crossing marks (records 8 to 10).
BilevelTransitions transitionsOf(const Value& lines, double polarity) {
    BilevelTransitions tr;
    tr.lowerCrossTimes = fieldOf(lines, 7, "xData").numbers;
    tr.midCrossTimes = fieldOf(lines, 8, "xData").numbers;
    tr.upperCrossTimes = fieldOf(lines, 9, "xData").numbers;
    const std::vector<double>& lowerRef = fieldOf(lines, 7, "yData").numbers;
    const std::vector<double>& upperRef = fieldOf(lines, 9, "yData").numbers;
    for (size_t k = 0; k < tr.midCrossTimes.size(); ++k, polarity = -polarity) {
        const double span = tr.upperCrossTimes[k] - tr.lowerCrossTimes[k];
        tr.polarity.push_back(polarity);
        tr.durations.push_back(polarity > 0 ? span : -span);
        tr.slewRates.push_back((upperRef[k] - lowerRef[k]) / span);
    }
    return tr;
}

}  // namespace

std::vector<BilevelReadout> bilevelReadouts(const BilevelResult& r) {
    return {
        {"lower_level", "x", r.lowerLevel},
        {"upper_level", "x", r.upperLevel},
        {"amplitude", "x", r.amplitude},
        {"rising_count", "", static_cast<double>(r.risingCount)},
        {"rise_time", "t", r.riseTime},
        {"rise_slew_rate", "x/t", r.riseSlewRate},
        {"falling_count", "", static_cast<double>(r.fallingCount)},
        {"fall_time", "t", r.fallTime},
        {"fall_slew_rate", "x/t", r.fallSlewRate},
    };
}

BilevelResult bilevelMetrics(Samples x, Samples t, const BilevelOptions& options) {
    requireSameLength("t", t.size, "x", x.size);
    checkOptions(options);
    const double first = t.size == 0 ? 0.0 : t.data[0];
    const double last = t.size == 0 ? 0.0 : t.data[t.size - 1];
    const std::array<double, 2> levels = options.stateLevels.value_or(std::array<double, 2>{0.0, 0.0});
    const std::array<double, 2> xLim = options.xLim.value_or(std::array<double, 2>{first, last});
    const double seek = options.seekDuration.value_or((last - first) * 0.02);

    const std::vector<Value> r =
        call("BilevelMetrics",
             {column(x.data, x.size), column(t.data, t.size), !options.stateLevels.has_value(), row({levels[0], levels[1]}), options.tolerance,
              row({options.refLevels[0], options.refLevels[1], options.refLevels[2]}), seek, row({xLim[0], xLim[1]}),
              options.aberrations, options.cycles, true, kLineRecords},
             5);
    const std::vector<double>& out2 = r[1].numbers;
    const double lower = r[0].numbers[0];
    const double upper = r[0].numbers[1];
    BilevelResult result{lower,   upper,   out2[2],
                         countOf(out2[3]), out2[4], out2[5],
                         countOf(out2[6]), out2[7], out2[8],
                         transitionsOf(r[4], firstPolarity(x, lower, upper, options.tolerance)), {}};
    // Outputs 3 (aberrations and settling) and 4 (cycles) are read here.
    if (options.lines) {
        for (int32_t k = 0; k < 10; ++k)
            result.lines.push_back(
                {kLineNames[k], fieldOf(r[4], k, "xData").numbers, fieldOf(r[4], k, "yData").numbers});
    }
    return result;
}

BilevelResult bilevelMetrics(Samples x, double sampleInterval, const BilevelOptions& options) {
    if (!(sampleInterval > 0) || std::isinf(sampleInterval))
        throw OptionError("sample_interval", "be a positive finite number");
    std::vector<double> t(x.size);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i) * sampleInterval;
    return bilevelMetrics(x, t, options);
}

BilevelResult bilevelMetrics(Samples x, const BilevelOptions& options) {
    return bilevelMetrics(x, 1.0, options);
}

}  // namespace quillet
