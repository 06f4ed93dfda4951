/*
 * Measures a two-level waveform and reports the result as text or JSON, with a drawing on request.
 * runPulse converts the parsed options, reads the samples, measures once, and hands that one
 * result to plot and to a printer. The tables per transition and per cycle share one shape,
 * ElementRows, which borrows arrays from the result, so jsonRows and printRows serve both. Units
 * are set once after reading, and the printers depend on that having happened.
 */
#include "cli/command_pulse.h"

#include <array>
#include <memory>
#include <iostream>
#include <utility>

#include "cli/drawing.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/time_base.h"
#include "cli/two_level_input.h"
#include "cli/usage_error.h"
#include "quillet/bilevel_metrics.h"
#include "quillet/options.h"

namespace quillet::cli {
namespace {

BilevelOptions optionsOf(const PulseOptions& o) {
    BilevelOptions b;
    levelOptionsOf(o.level, b);
    b.seekDuration = o.seekDuration;
    b.aberrations = o.aberrations;
    b.cycles = o.cycles;
    // The display lines are requested only when there is a drawing to make, since plot is what
    // reads them.
    b.lines = !o.plot.empty();
    return b;
}

// Picks the time axis from what the samples carry. Explicit instants win over a sample interval;
// with no instants and an interval of 0 or less, the measurement gets the samples alone.
BilevelResult measure(const PulseSamples& samples, const BilevelOptions& b) {
    if (!samples.t.empty()) return bilevelMetrics(samples.x, samples.t, b);
    if (samples.sampleInterval > 0) return bilevelMetrics(samples.x, samples.sampleInterval, b);
    return bilevelMetrics(samples.x, b);
}

// Draws the record with quillet.plot.bilevel from the result measured here,
// its display lines included.
void plot(const PulseOptions& o, const BilevelResult& r, const PulseSamples& samples) {
    nlohmann::ordered_json drawing = recordDrawing(instantsOf(samples), samples.x, o.level.input.file);
    nameRecord(drawing, samples);
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    // Fills the object in the readouts' order. The two counts assigned afterwards replace their
    // doubles in place, because ordered_json keeps a key where it was first inserted.
    for (const BilevelReadout& readout : bilevelReadouts(r)) result[readout.name] = jsonNumber(readout.value);
    // The counts as whole numbers, which the readouts hold as doubles.
    result["rising_count"] = r.risingCount;
    result["falling_count"] = r.fallingCount;
    nlohmann::ordered_json lines = nlohmann::ordered_json::object();
    // Keyed by name: two lines with the same name would leave just the later one.
    for (const BilevelLine& line : r.lines)
        lines[line.name] = {{"x", jsonNumbers({line.x.begin(), line.x.end()})},
                            {"y", jsonNumbers({line.y.begin(), line.y.end()})}};
    result["lines"] = lines;
    drawing["result"] = result;
    draw("pulse", drawing, o.plot);
}

// Both comparisons are false for 0 and for NaN, so either gives "unknown".
const char* directionOf(double polarity) { return polarity > 0 ? "rising" : polarity < 0 ? "falling" : "unknown"; }

// Rows of a table by element: index, direction (of the transition, or of the
// crossing that starts the cycle) and value columns.
struct ElementRows {
    // Sets the number of rows. The columns are indexed up to this length without a check, so their
    // arrays must be at least as long. All the pointers borrow from the measurement result, which
    // must outlive the rows.
    const ResultArray<double>* polarity;
    std::vector<std::pair<const char*, const ResultArray<double>*>> columns;
};

// The per-transition columns after index and direction, with --aberrations
// those of the aberrations too.
ElementRows transitionRows(const BilevelTransitions& tr, bool aberrations) {
    // Each name serves as the JSON key and as the name readoutColumn formats by, so renaming one
    // changes both outputs.
    ElementRows rows{&tr.polarity,
                     {{"lower_cross_time", &tr.lowerCrossTimes},
                      {"mid_cross_time", &tr.midCrossTimes},
                      {"upper_cross_time", &tr.upperCrossTimes},
                      {"duration", &tr.durations},
                      {"slew_rate", &tr.slewRates}}};
    // Appended at the end, so the first five columns keep their places with or without the
    // aberrations.
    if (aberrations)
        rows.columns.insert(rows.columns.end(), {{"preshoot", &tr.preshoots},
                                                 {"overshoot", &tr.overshoots},
                                                 {"undershoot", &tr.undershoots},
                                                 {"settling_time", &tr.settlingTimes}});
    return rows;
}

// Uses the same shape as transitionRows; the polarity here has one entry per cycle, not per
// transition.
ElementRows cycleRows(const BilevelCycles& c) {
    return {&c.polarity,
            {{"start_time", &c.startTimes},
             {"period", &c.periods},
             {"positive_pulse_width", &c.positivePulseWidths},
             {"negative_pulse_width", &c.negativePulseWidths},
             {"positive_duty_cycle", &c.positiveDutyCycles},
             {"negative_duty_cycle", &c.negativeDutyCycles}}};
}

// Builds one object per element, with index and direction first and the values in column order.
// The index is the position in the arrays, counted from 0.
nlohmann::ordered_json jsonRows(const ElementRows& rows) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (size_t k = 0; k < rows.polarity->size(); ++k) {
        nlohmann::ordered_json row{{"index", k}, {"direction", directionOf((*rows.polarity)[k])}};
        for (const auto& [name, values] : rows.columns) row[name] = jsonNumber((*values)[k]);
        out.push_back(row);
    }
    return out;
}

void printRows(const ElementRows& rows) {
    std::vector<std::string> headings{"index", "direction"};
    // Two fixed columns, then one per value column: five for the plain transitions make 7 in all,
    // and the four aberration columns make it 9.
    std::vector<std::vector<std::string>> cells(2 + rows.columns.size());
    std::vector<ReadoutColumn> columns;
    for (const auto& [name, values] : rows.columns) {
        // The format is chosen from the whole column before any cell is written, so the cells of a
        // column agree with the unit in its heading.
        columns.push_back(readoutColumn(name, values->data(), values->size()));
        headings.push_back(columns.back().heading);
    }
    for (size_t k = 0; k < rows.polarity->size(); ++k) {
        cells[0].push_back(std::to_string(k));
        cells[1].push_back(directionOf((*rows.polarity)[k]));
        // Value column c sits at 2 + c, behind index and direction; headings are pushed in that
        // same order.
        for (size_t c = 0; c < rows.columns.size(); ++c) cells[2 + c].push_back(columns[c].cell((*rows.columns[c].second)[k]));
    }
    // A blank line sets this table off from the one printed before it.
    std::cout << "\n";
    printTable(std::cout, headings, cells, 2);
}

// One row per readout, its figures in the readout's unit (a prefix chosen
// for the row).
void printStatistics(const std::vector<BilevelStatistic>& statistics) {
    // Seven columns: the name, the count, four figures and the unit.
    std::vector<std::vector<std::string>> cells(7);
    for (const BilevelStatistic& s : statistics) {
        const ReadoutStatistics& v = s.statistics;
        // This order has to match the headings mean, std, min and max given to printTable below.
        const std::array<double, 4> figures{v.mean, v.std, v.min, v.max};
        // The format is made per row, not per column as in printRows, because neighbouring rows
        // hold different quantities. That is why the unit stands in a column of its own instead of
        // the heading.
        const ReadoutColumn column = readoutColumn(s.name, figures.data(), figures.size());
        cells[0].push_back(s.name);
        cells[1].push_back(std::to_string(v.count));
        for (size_t c = 0; c < 4; ++c) cells[2 + c].push_back(column.cell(figures[c]));
        cells[6].push_back(column.prefix.unit);
    }
    std::cout << "\n";
    printTable(std::cout, {"readout", "count", "mean", "std", "min", "max", "unit"}, cells, 1);
}

// Collects everything into one object and prints it once, so the optional sections are keys beside
// the readouts.
void printJson(const BilevelResult& r, const PulseOptions& o) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const BilevelReadout& readout : bilevelReadouts(r, o.aberrations, o.cycles)) {
        // A readout with an empty unit is written as a whole number: 3.0 held as a double comes
        // out as 3. The others keep their full value through jsonNumber.
        if (readout.unit[0] == '\0')
            out[readout.name] = static_cast<long long>(readout.value);
        else
            out[readout.name] = jsonNumber(readout.value);
    }
    if (o.transitions) out["transitions"] = jsonRows(transitionRows(r.transitions, o.aberrations));
    // The option is named table, but the key is "cycles". The rows exist because runPulse refuses
    // this option without --cycles.
    if (o.table) out["cycles"] = jsonRows(cycleRows(r.cycles));
    if (o.statistics) {
        nlohmann::ordered_json statistics = nlohmann::ordered_json::object();
        for (const BilevelStatistic& s : r.statistics)
            statistics[s.name] = {{"count", s.statistics.count},
                                  {"mean", jsonNumber(s.statistics.mean)},
                                  {"std", jsonNumber(s.statistics.std)},
                                  {"min", jsonNumber(s.statistics.min)},
                                  {"max", jsonNumber(s.statistics.max)}};
        out["statistics"] = statistics;
    }
    // Called when the object is complete, so that it sees all the keys written above.
    addUnits(out);
    std::cout << jsonText(out) << "\n";
}

// Prints the readouts first and then the optional tables, statistics ahead of the rows per
// transition and per cycle. The JSON object has the statistics last instead.
void printText(const BilevelResult& r, const PulseOptions& o) {
    std::vector<std::pair<std::string, double>> readouts;
    for (const BilevelReadout& readout : bilevelReadouts(r, o.aberrations, o.cycles))
        readouts.emplace_back(readout.name, readout.value);
    printFigures(std::cout, readouts, false, {"readout", "value", "unit"});
    if (o.statistics) printStatistics(r.statistics);
    if (o.transitions) printRows(transitionRows(r.transitions, o.aberrations));
    if (o.table) printRows(cycleRows(r.cycles));
}

}  // namespace

const char* const kPulseFooter = R"(
Readouts, one row each with its unit (JSON keys alike): lower_level,
upper_level, amplitude (x), rising_count, rise_time (t), rise_slew_rate
(x/t), falling_count, fall_time, fall_slew_rate. With --aberrations (in % of
the amplitude): rise_preshoot (dip below the lower level before a rise),
rise_overshoot (above the upper level after it), rise_undershoot (back below
the upper level), rise_settling_time (t, middle crossing to the last entry
into the upper band), fall_preshoot, fall_overshoot (below the lower level
after a fall), fall_undershoot, fall_settling_time. With --cycles: period
(t), frequency (1/t), positive_pulse_count, positive_pulse_width (t),
positive_duty_cycle (%), and the same for negative pulses. A readout that
cannot be made is nan (a count 0). NaN samples are left out, but one where
an edge crosses its middle reference level fails the measurement (exit 1,
naming the row and column). --transitions adds one row per transition
(index from 0, direction, crossing instants, duration, slew rate, and with
--aberrations its preshoot, overshoot, undershoot and settling_time).
--cycles --table adds one row per cycle of the counted transitions, a cycle
starting at the first middle crossing and every second one after it (index,
direction of its first crossing, start_time, period, positive_pulse_width,
negative_pulse_width, and each pulse's duty cycle over its own cycle, from
its crossing to the next of the same direction); nan where the crossings
end. --statistics adds count, mean, std (n - 1), min and max of each mean
readout over the transitions or cycles it counts, NaN values left out; the
mean is the readout (frequency: of each cycle's 1/period). --json writes
them as "transitions", "cycles" and "statistics".
--plot FILE.png draws the waveform with its state and reference levels,
crossings, extremes and settling points (.svg and .pdf work as well); the
drawing is made by this tool's Python part (python3 with matplotlib).

The columns: --x names the instants t (--t alike), --y the samples x.
Units: x is the unit of the samples (the file's units line, V DC, [mV]), t
the unit of the instants: seconds with --dt in seconds (or --rate in Hz), an
audio file, a file that states its sample rate or interval (Samplerate: 1
MHz, Sample Interval, XInc, Start and Increment), or a time column in s, ms,
us, ns or ps (read in seconds). The text output writes each readout in its
unit with an SI prefix (rise_time 6.754 ns, rise_slew_rate 665.9 MV/s; x and
t where the file gives none), --json the exact numbers with "units"; it says
the time base it used on stderr ("# time base: ...").

Example: quillet pulse examples/pulse.csv --aberrations --cycles --seek-duration 60e-9 --transitions --plot pulse.png
         quillet pulse examples/clock.csv --cycles --table --statistics)";

Run declarePulse(OptionList& options) {
    // Shared with the closure, because parsing fills these fields after this function has
    // returned.
    auto o = std::make_shared<PulseOptions>();
    addTwoLevelOptions(options, o->level);
    options.row(option::seekDuration, o->seekDuration);
    options.row(option::aberrations, o->aberrations);
    options.row(option::cycles, o->cycles);
    options.flag("--transitions", o->transitions, "Also one row per transition").output();
    options.flag("--table", o->table, "With --cycles, also one row per cycle").output();
    options.flag("--statistics", o->statistics, "Also count, mean, std, min and max of each mean readout").output();
    options.text("--plot", o->plot, "Draw the measurement into FILE.png (runs Python with matplotlib)", "FILE")
        .output();
    addOutputOptions(options, o->json);
    options.footer = kPulseFooter;
    return [o] { return runPulse(*o); };
}

int runPulse(const PulseOptions& o) {
    BilevelResult result;
    // Declared outside the lambda since it is used twice: measureForCommandLine receives it by
    // reference, and the units, drawing and time base need it after the measurement.
    PulseSamples samples;
    BilevelOptions b;
    // Checked before any input is read, so a wrong combination of options fails at once.
    if (o.table && !o.cycles) throw UsageError("--table: the rows per cycle need --cycles");
    measureForCommandLine(o.level, samples, [&] {
        // The options are converted before the file is read, so an error thrown by the conversion
        // comes ahead of one about the data.
        b = optionsOf(o);
        samples = samplesOf(o.level);
        result = measure(samples, b);
    });
    // Left out with --json, where the exact numbers and their units are in the object itself.
    if (!o.json) noteTimeBase(samples.timeBase);
    // Must come before the printers, which choose units and prefixes by readout name alone.
    setReadoutUnits("pulse", samples.units);
    // Drawn before anything is printed, so a drawing that throws leaves stdout empty.
    if (!o.plot.empty()) plot(o, result, samples);
    if (o.json)
        printJson(result, o);
    else
        printText(result, o);
    return 0;
}

}  // namespace quillet::cli
