// Timing between two channels: the delay from each edge of the first to the
// nearest edge of the second, and their phase.
#pragma once

#include <vector>

#include "quillet/bilevel_metrics.h"
#include "quillet/edge_choice.h"
#include "quillet/readout_statistics.h"
#include "quillet/samples.h"

namespace quillet {

struct SkewOptions {
    // Each channel's stateLevels, tolerance and refLevels (its middle
    // reference level times its edges) as bilevelMetrics takes them. The
    // first channel's xLim chooses its edges; the second's is not used, nor
    // are their other fields.
    BilevelOptions first;
    BilevelOptions second;
    EdgeChoice firstEdges = EdgeChoice::Rising;
    EdgeChoice secondEdges = EdgeChoice::Rising;
};

struct SkewResult {
    std::vector<double> firstEdgeTimes;   // the first channel's edges in the window, t units
    std::vector<double> secondEdgeTimes;  // for each, the nearest edge of the second (the later of two as near)
    std::vector<double> delays;           // second minus first, t units
    ReadoutStatistics delay;              // of the delays
    double period;  // the first channel's mean period (bilevelMetrics' readout), t units
    // 360 * mean delay / period: the second channel's lag, degrees (within
    // +-180 while every delay is within half a period).
    double phase;
};

// x1 and x2 share the instants t (as many as each); sampleInterval: t = 0,
// dt, 2 dt, ...; neither: t = 0, 1, 2, ... Throws what bilevelMetrics
// throws, naming the samples x1 or x2 and the second channel's options
// "second_<key>" ("second_ref_levels"). A second channel without an edge of
// its direction leaves every delay out: no delay, NaN statistics and phase.
SkewResult skew(Samples x1, Samples x2, Samples t, const SkewOptions& options = {});
SkewResult skew(Samples x1, Samples x2, double sampleInterval, const SkewOptions& options = {});
SkewResult skew(Samples x1, Samples x2, const SkewOptions& options = {});

}  // namespace quillet
