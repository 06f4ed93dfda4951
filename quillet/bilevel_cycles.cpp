// The per-cycle rows and the statistics of the readouts of bilevelMetrics,
// over the transitions its readouts count.
#include <cmath>
#include <map>
#include <string>

#include "quillet/bilevel_internal.h"
#include "quillet/readout_statistics_internal.h"

namespace quillet {
namespace {

// The values of the transitions of one direction among the counted ones.
std::vector<double> transitionValues(const std::vector<double>& values, const BilevelTransitions& tr,
                                     const std::vector<std::size_t>& window, bool rising) {
    std::vector<double> out;
    for (std::size_t k : window)
        if (rising ? tr.polarity[k] > 0 : tr.polarity[k] < 0) out.push_back(values[k]);
    return out;
}

// The values of the aberration readouts: of the transitions of one
// direction, without a last one left out, whose measured point (its instant
// in `instants`, one per transition the display lines keep) lies in xLim.
std::vector<double> aberrationValues(const std::vector<double>& values, Samples instants,
                                     const BilevelTransitions& tr, const std::array<double, 2>& xLim, bool rising) {
    std::vector<double> out;
    for (std::size_t k = 0; k < instants.size; ++k)
        if ((rising ? tr.polarity[k] > 0 : tr.polarity[k] < 0) && inWindow(instants.data[k], xLim))
            out.push_back(values[k]);
    return out;
}

std::vector<double> reciprocals(const std::vector<double>& values) {
    std::vector<double> out;
    for (double v : values) out.push_back(1 / v);
    return out;
}

}  // namespace

EdgeTimes edgeTimesOf(const BilevelTransitions& tr, EdgeChoice edges, const std::array<double, 2>& xLim) {
    EdgeTimes e;
    for (std::size_t k = 0; k < tr.midCrossTimes.size(); ++k) {
        const double p = tr.polarity[k];
        const bool wanted = edges == EdgeChoice::Both || (edges == EdgeChoice::Rising) == (p > 0);
        if (wanted && inWindow(tr.midCrossTimes[k], xLim)) {
            e.times.push_back(tr.midCrossTimes[k]);
            e.polarity.push_back(p);
        }
    }
    return e;
}

Samples BilevelLines::field(int32_t k, const char* name) const {
    const HostArray* values = host::recordField(record, k, name);
    if (values == nullptr) return Samples(nullptr, 0);
    return Samples(host::doubleData(values), static_cast<std::size_t>(host::elementCount(values)));
}

CountedTransitions countedTransitions(const BilevelTransitions& tr, const BilevelLines& lines,
                                      const std::array<double, 2>& xLim, bool aberrations) {
    CountedTransitions c{xLim, true, {}};
    const std::size_t m = tr.midCrossTimes.size();
    // The settling points leave out a last transition left out (record 15).
    if (aberrations) c.lastComplete = lines.x(14).size == m;
    for (std::size_t k = 0; k < m; ++k)
        if (inWindow(tr.midCrossTimes[k], xLim)) c.window.push_back(k);
    if (!c.lastComplete && !c.window.empty()) c.window.pop_back();
    return c;
}

BilevelCycles cyclesOf(const BilevelTransitions& tr, const CountedTransitions& counted) {
    std::vector<double> tl;
    for (std::size_t k : counted.window) tl.push_back(tr.midCrossTimes[k]);
    const std::size_t n = tl.size();
    BilevelCycles c;
    for (std::size_t k = 0; k + 1 < n; k += 2) {
        // The pulse that starts the cycle, and the one that starts second.
        const double first = tl[k + 1] - tl[k];
        const double period = k + 2 < n ? tl[k + 2] - tl[k] : NAN;
        const double second = k + 2 < n ? tl[k + 2] - tl[k + 1] : NAN;
        const double firstDuty = k + 2 < n ? (first / period) * 100 : NAN;
        const double secondDuty = k + 3 < n ? (second / (tl[k + 3] - tl[k + 1])) * 100 : NAN;
        const double polarity = tr.polarity[counted.window[k]];
        const bool rising = polarity > 0;
        c.polarity.push_back(polarity);
        c.startTimes.push_back(tl[k]);
        c.periods.push_back(period);
        c.positivePulseWidths.push_back(rising ? first : second);
        c.negativePulseWidths.push_back(rising ? second : first);
        c.positiveDutyCycles.push_back(rising ? firstDuty : secondDuty);
        c.negativeDutyCycles.push_back(rising ? secondDuty : firstDuty);
    }
    return c;
}

std::vector<BilevelStatistic> statisticsOf(const BilevelResult& r, const BilevelLines& lines,
                                           const CountedTransitions& counted, bool aberrations, bool cycles) {
    const BilevelTransitions& tr = r.transitions;
    const std::vector<std::size_t>& w = counted.window;
    std::map<std::string, std::vector<double>> values{
        {"rise_time", transitionValues(tr.durations, tr, w, true)},
        {"rise_slew_rate", transitionValues(tr.slewRates, tr, w, true)},
        {"fall_time", transitionValues(tr.durations, tr, w, false)},
        {"fall_slew_rate", transitionValues(tr.slewRates, tr, w, false)},
    };
    if (aberrations) {
        const Samples preMin = lines.x(10), preMax = lines.x(11), postMin = lines.x(12), postMax = lines.x(13),
                      settled = lines.x(14);
        const std::array<double, 2>& x = counted.xLim;
        values["rise_preshoot"] = aberrationValues(tr.preshoots, preMin, tr, x, true);
        values["rise_overshoot"] = aberrationValues(tr.overshoots, postMax, tr, x, true);
        values["rise_undershoot"] = aberrationValues(tr.undershoots, postMin, tr, x, true);
        values["rise_settling_time"] = aberrationValues(tr.settlingTimes, settled, tr, x, true);
        values["fall_preshoot"] = aberrationValues(tr.preshoots, preMax, tr, x, false);
        values["fall_overshoot"] = aberrationValues(tr.overshoots, postMin, tr, x, false);
        values["fall_undershoot"] = aberrationValues(tr.undershoots, postMax, tr, x, false);
        values["fall_settling_time"] = aberrationValues(tr.settlingTimes, settled, tr, x, false);
    }
    if (cycles) {
        const BilevelCycles& c = r.cycles;
        values["period"] = c.periods;
        values["frequency"] = reciprocals(c.periods);
        values["positive_pulse_width"] = c.positivePulseWidths;
        values["positive_duty_cycle"] = c.positiveDutyCycles;
        values["negative_pulse_width"] = c.negativePulseWidths;
        values["negative_duty_cycle"] = c.negativeDutyCycles;
    }
    std::vector<BilevelStatistic> out;
    for (const BilevelReadout& readout : bilevelReadouts(r, aberrations, cycles)) {
        const auto found = values.find(readout.name);
        if (found == values.end()) continue;
        const std::vector<double>& v = found->second;
        ReadoutStatistics s = readoutStatistics(v.data(), v.size());
        const bool isMean = std::string(readout.name) != "frequency";
        if (isMean && s.count > 0 && !std::isnan(readout.value)) {
            s.mean = readout.value;
            s = statisticsAbout(v.data(), v.size(), s);
        }
        out.push_back({readout.name, readout.unit, s});
    }
    return out;
}

}  // namespace quillet
