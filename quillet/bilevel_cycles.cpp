// The per-cycle rows and the statistics of the readouts of bilevelMetrics,
// over the transitions its readouts count.
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "quillet/bilevel_internal.h"
#include "quillet/kept_arrays_internal.h"
#include "quillet/readout_statistics_internal.h"

namespace quillet {
namespace {

// The values of the transitions of one direction among the counted ones.
KeptVector<double> transitionValues(const ResultArray<double>& values, const BilevelTransitions& tr,
                                     const KeptVector<std::size_t>& window, bool rising) {
    KeptVector<double> out;
    out.reserve(window.size());
    // A NaN polarity fails both tests, so such a transition goes into neither direction's list.
    // The values stay in time order.
    for (std::size_t k : window)
        if (rising ? tr.polarity[k] > 0 : tr.polarity[k] < 0) out.push_back(values[k]);
    return out;
}

// The values of the aberration readouts: of the transitions of one
// direction, without a last one left out, whose measured point (its instant
// in `instants`, one per transition the display lines keep) lies in xLim.
KeptVector<double> aberrationValues(const ResultArray<double>& values, Samples instants,
                                     const BilevelTransitions& tr, const std::array<double, 2>& xLim, bool rising) {
    KeptVector<double> out;
    out.reserve(instants.size);
    // The loop runs over instants, not values: when the lines leave out the last transition,
    // instants is one shorter and that transition's value is never read. The same k indexes values
    // and polarity, so instants must not be longer than they are.
    for (std::size_t k = 0; k < instants.size; ++k)
        if ((rising ? tr.polarity[k] > 0 : tr.polarity[k] < 0) && inWindow(instants.data[k], xLim))
            out.push_back(values[k]);
    return out;
}

KeptVector<double> copyOf(const ResultArray<double>& values) { return {values.begin(), values.end()}; }

// The readouts that have statistics: four of the transitions, eight
// aberrations, six of the cycles.
constexpr std::size_t kStatisticReadouts = 18;

// The values of each readout that has statistics, found by its name: a list
// looked through, where a map cost a node and a string each.
class ReadoutValues {
public:
    // No bound is checked here: statisticsOf adds at most 4 + 8 + 6 = 18 lists, which fills
    // entries_ exactly, so another readout needs kStatisticReadouts raised with it. The name is
    // kept as a view and must outlive this object, as a string literal does.
    void add(std::string_view name, KeptVector<double> values) { entries_[count_++] = {name, std::move(values)}; }
    // The pointer leads into this object and is valid only while it lives. Null marks a readout
    // without statistics, such as a level or a count.
    const KeptVector<double>* find(std::string_view name) const {
        for (std::size_t k = 0; k < count_; ++k)
            if (entries_[k].name == name) return &entries_[k].values;
        return nullptr;
    }

private:
    struct Entry {
        std::string_view name;
        KeptVector<double> values;
    };
    std::array<Entry, kStatisticReadouts> entries_;
    std::size_t count_ = 0;
};

// One value per period: a NaN period, that of a cycle cut short, stays NaN.
KeptVector<double> reciprocals(const ResultArray<double>& values) {
    KeptVector<double> out;
    out.reserve(values.size());
    for (double v : values) out.push_back(1 / v);
    return out;
}

}  // namespace

EdgeTimes edgeTimesOf(const BilevelTransitions& tr, EdgeChoice edges, const std::array<double, 2>& xLim) {
    EdgeTimes e;
    for (std::size_t k = 0; k < tr.midCrossTimes.size(); ++k) {
        const double p = tr.polarity[k];
        // Unless both directions are wanted, the two tests must agree: Rising with p = 1 gives
        // true == true, and the opposite choice with p = -1 gives false == false.
        const bool wanted = edges == EdgeChoice::Both || (edges == EdgeChoice::Rising) == (p > 0);
        if (wanted && inWindow(tr.midCrossTimes[k], xLim)) {
            e.times.push_back(tr.midCrossTimes[k]);
            e.polarity.push_back(p);
        }
    }
    return e;
}

// k is 0-based, one less than the record numbers in the comments. The result points into the
// host's array without copying it, so it must not be used after the record is released.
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
    c.window.reserve(m);
    for (std::size_t k = 0; k < m; ++k)
        if (inWindow(tr.midCrossTimes[k], xLim)) c.window.push_back(k);
    // The entry removed is the last one inside the window, which need not be the record's last
    // transition when xLim ends earlier. The test for empty is needed because pop_back on an empty
    // vector is undefined.
    if (!c.lastComplete && !c.window.empty()) c.window.pop_back();
    return c;
}

BilevelCycles cyclesOf(const BilevelTransitions& tr, const CountedTransitions& counted) {
    KeptVector<double> tl;
    tl.reserve(counted.window.size());
    for (std::size_t k : counted.window) tl.push_back(tr.midCrossTimes[k]);
    const std::size_t n = tl.size();
    // Crossings are taken in pairs, so with an odd number the last one only closes the cycle
    // before it: 5 crossings give 2 cycles, both with a period.
    const std::size_t count = n / 2;
    BilevelCycles c;
    // The rows start with unset elements, so the loop below has to write every row at every j,
    // with NaN where a figure cannot be formed.
    for (ResultArray<double>* row : {&c.polarity, &c.startTimes, &c.periods, &c.positivePulseWidths,
                                     &c.negativePulseWidths, &c.positiveDutyCycles, &c.negativeDutyCycles})
        *row = unsetKeptResultArray<double>(count);
    for (std::size_t j = 0, k = 0; j < count; ++j, k += 2) {
        // The pulse that starts the cycle, and the one that starts second.
        const double first = tl[k + 1] - tl[k];
        // Crossings at 0, 3, 10 and 14 give a first cycle with first = 3, period = 10, second = 7
        // and firstDuty = 30. The second cycle has only first = 4: no crossing closes it, so its
        // other figures are NaN.
        const double period = k + 2 < n ? tl[k + 2] - tl[k] : NAN;
        const double second = k + 2 < n ? tl[k + 2] - tl[k + 1] : NAN;
        const double firstDuty = k + 2 < n ? (first / period) * 100 : NAN;
        // The second pulse's duty is taken over its own period, from the second crossing to the
        // fourth: 7 / (14 - 3) is 63.6 % in the example above, so the two duties of a cycle need
        // not add up to 100.
        const double secondDuty = k + 3 < n ? (second / (tl[k + 3] - tl[k + 1])) * 100 : NAN;
        // k counts within the window, while tr.polarity is indexed by transition, hence the step
        // through counted.window.
        const double polarity = tr.polarity[counted.window[k]];
        const bool rising = polarity > 0;
        c.polarity[j] = polarity;
        c.startTimes[j] = tl[k];
        c.periods[j] = period;
        c.positivePulseWidths[j] = rising ? first : second;
        c.negativePulseWidths[j] = rising ? second : first;
        c.positiveDutyCycles[j] = rising ? firstDuty : secondDuty;
        c.negativeDutyCycles[j] = rising ? secondDuty : firstDuty;
    }
    return c;
}

std::vector<BilevelStatistic> statisticsOf(const BilevelResult& r, const BilevelLines& lines,
                                           const CountedTransitions& counted, bool aberrations, bool cycles) {
    const BilevelTransitions& tr = r.transitions;
    const KeptVector<std::size_t>& w = counted.window;
    ReadoutValues values;
    // These names have to match those bilevelReadouts gives, since the loop at the end looks them
    // up by name and skips a readout it does not find.
    values.add("rise_time", transitionValues(tr.durations, tr, w, true));
    values.add("rise_slew_rate", transitionValues(tr.slewRates, tr, w, true));
    values.add("fall_time", transitionValues(tr.durations, tr, w, false));
    values.add("fall_slew_rate", transitionValues(tr.slewRates, tr, w, false));
    if (aberrations) {
        const Samples preMin = lines.x(10), preMax = lines.x(11), postMin = lines.x(12), postMax = lines.x(13),
                      settled = lines.x(14);
        const std::array<double, 2>& x = counted.xLim;
        // Each aberration is placed by the instant of the extreme it was formed from in
        // addAberrations: a rising edge's preshoot by the minimum before it, a falling edge's by
        // the maximum. The pairing here must follow that one.
        values.add("rise_preshoot", aberrationValues(tr.preshoots, preMin, tr, x, true));
        values.add("rise_overshoot", aberrationValues(tr.overshoots, postMax, tr, x, true));
        values.add("rise_undershoot", aberrationValues(tr.undershoots, postMin, tr, x, true));
        values.add("rise_settling_time", aberrationValues(tr.settlingTimes, settled, tr, x, true));
        values.add("fall_preshoot", aberrationValues(tr.preshoots, preMax, tr, x, false));
        values.add("fall_overshoot", aberrationValues(tr.overshoots, postMin, tr, x, false));
        values.add("fall_undershoot", aberrationValues(tr.undershoots, postMax, tr, x, false));
        values.add("fall_settling_time", aberrationValues(tr.settlingTimes, settled, tr, x, false));
    }
    if (cycles) {
        const BilevelCycles& c = r.cycles;
        values.add("period", copyOf(c.periods));
        values.add("frequency", reciprocals(c.periods));
        values.add("positive_pulse_width", copyOf(c.positivePulseWidths));
        values.add("positive_duty_cycle", copyOf(c.positiveDutyCycles));
        values.add("negative_pulse_width", copyOf(c.negativePulseWidths));
        values.add("negative_duty_cycle", copyOf(c.negativeDutyCycles));
    }
    std::vector<BilevelStatistic> out;
    out.reserve(kStatisticReadouts);
    for (const BilevelReadout& readout : bilevelReadouts(r, aberrations, cycles)) {
        const auto found = values.find(readout.name);
        if (found == nullptr) continue;
        const KeptVector<double>& v = *found;
        ReadoutStatistics s = readoutStatistics(v.data(), v.size());
        // A frequency formed from the mean period differs from the mean of the frequencies:
        // periods 1 and 3 give 1 / 2 against (1 + 1/3) / 2 = 2/3. So frequency keeps the mean of
        // its own values.
        const bool isMean = std::string_view(readout.name) != "frequency";
        // The readout's value replaces the computed mean so that both report the same number, and
        // it must be set before statisticsAbout receives s. A NaN readout or an empty list leaves
        // the first statistics as they are.
        if (isMean && s.count > 0 && !std::isnan(readout.value)) {
            s.mean = readout.value;
            s = statisticsAbout(v.data(), v.size(), s);
        }
        out.push_back({readout.name, readout.unit, s});
    }
    return out;
}

}  // namespace quillet
