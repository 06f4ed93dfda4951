// Pulse and transition measurements of a two-level waveform (BilevelMetrics)
// by meaning: options in a struct, readouts by name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quillet/option_table.h"
#include "quillet/readout_statistics.h"
#include "quillet/result_array.h"
#include "quillet/samples.h"

namespace quillet {

// Percent quantities are percent of the amplitude (upper - lower state
// level), measured up from the lower state level.
struct BilevelOptions {
    // [lower, upper] state levels, lower below upper (not NaN); none:
    // estimated from x by a 100-bin histogram (the centres of the fullest bin
    // of its lower and upper part).
    std::optional<std::array<double, 2>> stateLevels;
    // Half-width of each state band, % (not NaN, not negative). A sample is
    // in a state when it lies strictly inside the band's inner edge.
    double tolerance = option::tolerance.number;
    // Lower, middle and upper reference levels, % (not NaN), each above the
    // one before.
    std::array<double, 3> refLevels = defaultNumbers<3>(option::refLevels);
    // [start, end] of the window whose transitions the readouts count, by
    // each middle-reference crossing, both ends inclusive (not NaN; start at
    // most end); none: the first to the last sample instant.
    std::optional<std::array<double, 2>> xLim;
    bool aberrations = false;  // pre-shoot, overshoot, undershoot, settling
    bool cycles = false;       // period, frequency, pulse widths, duty cycles
    bool lines = false;        // the display lines of BilevelResult::lines
    // How long after each middle crossing settling is sought, in units of t
    // (not NaN, not negative); none: 2 % of the record's time span.
    std::optional<double> seekDuration;
};

// One element per transition found anywhere in the record, in time order,
// read from the transition's crossing marks: the instants at which it
// crosses the lower, middle and upper reference levels. These arrays, the
// cycles' and the lines' live in blocks the host keeps when they are freed:
// a call repeated on records of one length writes the pages the last one
// gave back.
struct BilevelTransitions {
    ResultArray<double> polarity;         // +1 rising, -1 falling
    ResultArray<double> lowerCrossTimes;  // t units
    ResultArray<double> midCrossTimes;    // t units
    ResultArray<double> upperCrossTimes;  // t units
    ResultArray<double> durations;        // last minus first reference crossing, t units
    ResultArray<double> slewRates;        // (upper - lower reference) / (upper - lower crossing), x/t units
    // With options.aberrations (NaN otherwise, and for a last transition
    // whose pre-shoot, post-shoot or settling window runs past the record's
    // end), % of the amplitude:
    ResultArray<double> preshoots;     // before the transition, beyond the state it leaves
    ResultArray<double> overshoots;    // after it, beyond the state it reaches (the first swing)
    ResultArray<double> undershoots;   // after it, back short of the state it reaches
    ResultArray<double> settlingTimes; // middle crossing to the last entry into the final band, t units
};

// One element per cycle of the transitions the cycle readouts count (the
// window's, without a last one left out), from their middle crossings: a
// cycle starts at the first of them and at every second one after it, as
// the mean period counts them. Each cycle holds a positive and a negative
// pulse; a pulse's duty cycle is its width over the time from its starting
// crossing to the next crossing of the same direction, which for the pulse
// that starts second reaches into the next cycle. NaN where the crossings
// end first.
struct BilevelCycles {
    ResultArray<double> polarity;             // direction of the crossing that starts it: +1 rising, -1 falling
    ResultArray<double> startTimes;           // its middle crossing, t units
    ResultArray<double> periods;              // to the next crossing of that direction, t units
    ResultArray<double> positivePulseWidths;  // rising crossing to the next crossing, t units
    ResultArray<double> negativePulseWidths;  // falling crossing to the next crossing, t units
    ResultArray<double> positiveDutyCycles;   // %
    ResultArray<double> negativeDutyCycles;   // %
};

// The statistics of a readout that is a mean, over the values it is the mean
// of (NaN values left out of every field). The mean is the readout itself
// when it is a number: the per-transition durations and slew rates are read
// from the crossing marks, whose instants carry the rounding of the polarity
// formula, and may differ from the entry point's in the last bit. Frequency
// is the exception: its statistics are of each cycle's 1 / period, whose
// mean lies above 1 / mean period when the periods vary.
struct BilevelStatistic {
    const char* name;  // the readout's name
    std::string unit;  // its unit, as bilevelReadouts gives it
    ReadoutStatistics statistics;
};

// A line of the display: horizontal level lines as two points spanning xLim,
// crossing marks, extremes and settling points as one point per transition.
struct BilevelLine {
    std::string name;
    ResultArray<double> x;  // t units
    ResultArray<double> y;  // x units
};

// Counts and means are over the transitions whose middle crossing lies in
// options.xLim (aberrations and settling: whose measured point lies there),
// without the last transition when its aberration or settling window runs
// past the record's end. A mean over no transition is NaN.
struct BilevelResult {
    double lowerLevel;        // lower state level, x units
    double upperLevel;        // upper state level, x units
    double amplitude;         // upperLevel - lowerLevel, x units (NaN without a transition)
    std::int64_t risingCount;   // rising transitions in the window
    double riseTime;          // mean lower-to-upper reference crossing time, t units
    double riseSlewRate;      // mean slew rate of the rising transitions, x/t units
    std::int64_t fallingCount;  // falling transitions in the window
    double fallTime;          // mean upper-to-lower reference crossing time, t units
    double fallSlewRate;      // mean slew rate of the falling transitions (negative), x/t units

    // With options.aberrations (NaN otherwise), % of the amplitude:
    double risePreshoot;      // dip below the lower level before a rise
    double riseOvershoot;     // excursion above the upper level after a rise
    double riseUndershoot;    // dip back below the upper level after a rise
    double riseSettlingTime;  // middle crossing to the last entry into the upper band, t units
    double fallPreshoot;      // bump above the upper level before a fall
    double fallOvershoot;     // excursion below the lower level after a fall
    double fallUndershoot;    // rise back above the lower level after a fall
    double fallSettlingTime;  // middle crossing to the last entry into the lower band, t units

    // With options.cycles (NaN and counts 0 otherwise), from the middle
    // crossings of the window's transitions:
    double period;                     // mean time between every second crossing, t units
    double frequency;                  // 1 / period, 1/t units
    std::int64_t positivePulseCount;   // rising crossings followed by a crossing
    double positivePulseWidth;         // mean rising-to-next-crossing time, t units
    double positiveDutyCycle;          // mean positive width over its cycle, %
    std::int64_t negativePulseCount;   // falling crossings followed by a crossing
    double negativePulseWidth;         // mean falling-to-next-crossing time, t units
    double negativeDutyCycle;          // mean negative width over its cycle, %

    BilevelTransitions transitions;
    BilevelCycles cycles;  // with options.cycles
    // Of each mean readout, in the order of bilevelReadouts: rise and fall
    // time and slew rate, with options.aberrations the eight aberration and
    // settling readouts, with options.cycles period, frequency and the pulse
    // widths and duty cycles.
    std::vector<BilevelStatistic> statistics;
    // With options.lines: "upper_band_top", "upper_band_bottom", "upper_ref",
    // "mid_ref", "lower_ref", "lower_band_top", "lower_band_bottom" (levels),
    // "lower_crossings", "mid_crossings", "upper_crossings" (marks), and with
    // options.aberrations too "preshoot_minima", "preshoot_maxima",
    // "postshoot_minima", "postshoot_maxima", "settling_points" (the extremes
    // of each transition's regions and its settling point, without a last
    // transition whose window runs past the record's end).
    std::vector<BilevelLine> lines;
};

// The readouts of a result in order, by their snake_case names, with units
// ("x", "t", "x/t", "1/t", "%" or "" for counts; readoutUnit's for unknown
// units, quillet/readout_units.h): the transition readouts, then those of
// aberrations and of cycles when asked for. What the command line prints.
struct BilevelReadout {
    const char* name;
    std::string unit;
    double value;
};
std::vector<BilevelReadout> bilevelReadouts(const BilevelResult& result, bool aberrations = true,
                                            bool cycles = true);

// t: the sample instants, as many as x (OptionError for "t" otherwise);
// sampleInterval: t = 0, dt, 2 dt, ... (positive, finite); neither:
// t = 0, 1, 2, ... Throws OptionError for a refused option (and for "x" when
// it is empty and the levels are to be estimated from it, for "tolerance"
// when with aberrations a tolerance of 50 % or more leaves a transition
// without a sample outside its final band), SampleError naming the sample
// for a transition whose crossing instants cannot be found (a NaN sample
// where it crosses the middle reference level; a state sample next to it
// already past a reference level, when the state bands reach beyond one),
// and Error when the call fails otherwise. NaN samples elsewhere are no
// error: the levels leave them out, and a transition with one beside a
// crossing gets NaN instants.
BilevelResult bilevelMetrics(Samples x, Samples t, const BilevelOptions& options = {});
BilevelResult bilevelMetrics(Samples x, double sampleInterval, const BilevelOptions& options = {});
BilevelResult bilevelMetrics(Samples x, const BilevelOptions& options = {});

}  // namespace quillet
