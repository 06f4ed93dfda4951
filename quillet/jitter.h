// Jitter of a clock from the middle-reference crossing instants of its
// edges: time interval error, period, cycle-to-cycle and N-period jitter,
// and duty-cycle distortion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quillet/bilevel_metrics.h"
#include "quillet/edge_choice.h"
#include "quillet/samples.h"

namespace quillet {

struct JitterOptions {
    // stateLevels, tolerance, refLevels and xLim as bilevelMetrics takes
    // them: the edges are the transitions whose middle crossing lies in xLim.
    // Its other fields are not used.
    BilevelOptions levels;
    // The edges timed: rising, falling or both. With both, a period runs
    // between edges of one direction, two edges apart.
    EdgeChoice edges = EdgeChoice::Rising;
    // The ideal clock the TIE is measured against; none: the least-squares
    // line through the edge instants. nominalFrequency in 1/t units
    // (positive, finite); nominalPhase, t units, the ideal instant of the
    // first edge (a number; needs nominalFrequency); without it, the phase
    // that makes the mean TIE 0.
    std::optional<double> nominalFrequency;
    std::optional<double> nominalPhase;
    // N-period jitter for N = 2 ... maxN (at least 1: none).
    std::int64_t maxN = static_cast<std::int64_t>(option::maxN.number);
};

// The spread of one jitter series; NaN values are left out, a series of no
// value has count 0 and NaN figures.
struct JitterFigures {
    std::int64_t count = 0;
    double mean = NAN;        // t units
    double rms = NAN;         // standard deviation about the mean (n - 1), t units
    double peakToPeak = NAN;  // max - min, t units
    double min = NAN;
    double max = NAN;
};

struct JitterFigure {
    std::string name;  // "tie", "period", "cycle_to_cycle", "n_period_2" ... "n_period_<maxN>"
    JitterFigures figures;
};

struct JitterResult {
    std::vector<double> edgeTimes;  // middle crossings of the edges timed, t units, in time order
    std::vector<double> polarity;   // +1 rising, -1 falling, one per edge
    double idealPeriod;             // the ideal clock's period, t units (nominal, or the fitted line's)
    double idealPhase;              // its instant of the first edge, t units
    double meanPeriod;              // mean of the periods, t units
    // Per edge: its instant minus the ideal clock's.
    std::vector<double> tie;
    // Per period (edge k to the next edge of its direction): it minus the mean period.
    std::vector<double> periodJitter;
    // Per pair of adjacent periods of one direction: the later minus the earlier.
    std::vector<double> cycleToCycle;
    // Of tie, periodJitter and cycleToCycle, then of the N-period jitter for
    // N = 2 ... maxN: each sum of N successive periods, sliding by one
    // period, minus the mean of those sums (so their mean is 0).
    std::vector<JitterFigure> figures;
    // Half the mean positive pulse width minus the mean negative pulse
    // width (bilevelMetrics' cycle readouts over the same window), t units,
    // and in % of its mean period.
    double dutyCycleDistortion;
    double dutyCycleDistortionPercent;
};

// t: the sample instants, as many as x; sampleInterval: t = 0, dt, 2 dt,
// ...; neither: t = 0, 1, 2, ... Throws what bilevelMetrics throws, and
// OptionError for "nominal_frequency", "nominal_phase" and "max_n".
JitterResult jitter(Samples x, Samples t, const JitterOptions& options = {});
JitterResult jitter(Samples x, double sampleInterval, const JitterOptions& options = {});
JitterResult jitter(Samples x, const JitterOptions& options = {});

}  // namespace quillet
