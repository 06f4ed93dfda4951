// What the functions by meaning of BilevelMetrics share: the levels of a call, why the entry point refused a record, and
// the cycles and statistics of the transitions its readouts count.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "host/host_api.h"
#include "measure/signal/internal/polaritySelect.h"
#include "quillet/bilevel_metrics.h"
#include "quillet/edge_choice.h"
#include "quillet/kept_arrays_internal.h"
#include "quillet/result_array.h"
#include "quillet/sample_error.h"
#include "quillet/samples.h"

namespace quillet {

// The levels of one call as the entry point forms them, in x units.
struct BilevelLevels {
    double lowerStateBound;      // lower state level + tolerance
    double upperStateBound;      // upper state level - tolerance
    std::array<double, 3> refs;  // lower, middle, upper reference level
};

// Why BilevelMetrics refused a record when one of its crossing searches
// found no position: the fault of the first transition, in time order,
// whose middle, start or end crossing the entry point's own tests do not
// find. Either a NaN sample where the waveform crosses the middle reference
// level (the first NaN between the last sample on one side of it and the
// first on the other), or the last state sample before the transition or
// the first after it lying past a reference level (the state bands reach
// beyond it). None when every transition's crossings are found. tolerance
// and refLevels (%) are only named in the message.
std::optional<SampleError> crossingFault(Samples x, Samples t, const BilevelLevels& levels, double tolerance,
                                         const std::array<double, 3>& refLevels);

// The window of a call: options' xLim, or the first to the last instant.
std::array<double, 2> windowOf(Samples t, const std::optional<std::array<double, 2>>& xLim);
// Whether an instant lies in the window, both ends inclusive (never a NaN one).
inline bool inWindow(double instant, const std::array<double, 2>& xLim) {
    return instant >= xLim[0] && xLim[1] >= instant;
}
// t = 0, dt, 2 dt, ... for n samples, in a block the host keeps when it is
// freed: a measurement repeated on records of one length writes the pages
// the last one gave back. OptionError for "sample_interval" unless dt is
// positive and finite.
ResultArray<double> instantsOf(std::size_t n, double sampleInterval);

// The middle crossings (and polarities) of the transitions of the chosen
// direction whose middle crossing lies in xLim, in time order.
struct EdgeTimes {
    std::vector<double> times;
    std::vector<double> polarity;
};
EdgeTimes edgeTimesOf(const BilevelTransitions& transitions, EdgeChoice edges, const std::array<double, 2>& xLim);

// The display lines of a call (its fifth result), read where the host wrote
// them: record k's instants and values, empty for an empty field.
struct BilevelLines {
    const HostArray* record;
    Samples x(int32_t k) const { return field(k, "xData"); }
    Samples y(int32_t k) const { return field(k, "yData"); }

private:
    Samples field(int32_t k, const char* name) const;
};

// What the readouts of one call count, as the entry point selects it.
struct CountedTransitions {
    std::array<double, 2> xLim;  // the window passed to the entry point
    // False when with aberrations the last transition's post-shoot or
    // settling window runs past the record's end: it is left out.
    bool lastComplete;
    // The transitions (0-based, in time order) whose middle crossing lies in
    // xLim, both ends inclusive, without the last of them when lastComplete
    // is false: those of the transition and cycle readouts.
    KeptVector<std::size_t> window;
};
CountedTransitions countedTransitions(const BilevelTransitions& transitions, const BilevelLines& lines,
                                      const std::array<double, 2>& xLim, bool aberrations);

BilevelCycles cyclesOf(const BilevelTransitions& transitions, const CountedTransitions& counted);

// The statistics of every mean readout of r (its transitions and cycles
// filled in already); lines are the call's display lines (records 11 to 15
// give the instants that place each aberration in the window).
std::vector<BilevelStatistic> statisticsOf(const BilevelResult& r, const BilevelLines& lines,
                                           const CountedTransitions& counted, bool aberrations, bool cycles);

}  // namespace quillet
