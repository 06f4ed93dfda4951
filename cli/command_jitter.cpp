/*
 * Measures the timing jitter of a signal's edges against an ideal clock and reports it as
 * readouts, a table of figures per kind of jitter and, on request, a row per edge. declareJitter
 * binds the options to a shared JitterCommandOptions, and the Run it returns calls runJitter. That
 * reads the samples and measures them inside one callback, registers the units, draws if asked,
 * and leaves the output to printJson or printText. Both take their names and order from readoutsOf
 * and seriesOf, so a readout or series added there shows up in either form.
 */
#include "cli/command_jitter.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "cli/drawing.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/time_base.h"
#include "quillet/jitter.h"
#include "quillet/options.h"

namespace quillet::cli {
namespace {

JitterOptions optionsOf(const JitterCommandOptions& o) {
    JitterOptions j;
    levelOptionsOf(o.level, j.levels);
    // Falls back to rising edges for any text other than "falling" and "both", the empty one
    // included.
    j.edges = o.edges == "falling" ? EdgeChoice::Falling : o.edges == "both" ? EdgeChoice::Both : EdgeChoice::Rising;
    j.nominalFrequency = o.nominalFrequency;
    j.nominalPhase = o.nominalPhase;
    // Assigned when given, so that JitterOptions otherwise keeps its own default.
    if (o.maxN) j.maxN = *o.maxN;
    return j;
}

// The readouts by name, their units in the readout table.
std::vector<std::pair<std::string, double>> readoutsOf(const JitterResult& r) {
    // The edge count is carried as a double to fit the list; printJson turns count readouts back
    // into integers.
    return {{"edges", static_cast<double>(r.edgeTimes.size())},
            {"ideal_period", r.idealPeriod},
            {"ideal_phase", r.idealPhase},
            {"mean_period", r.meanPeriod},
            {"duty_cycle_distortion", r.dutyCycleDistortion},
            {"duty_cycle_distortion_pct", r.dutyCycleDistortionPercent}};
}

// Element k of a series, NaN past its end.
double elementOf(const std::vector<double>& series, size_t k) { return k < series.size() ? series[k] : NAN; }

// The pointers refer to vectors inside r, so the result must outlive the list; a temporary
// JitterResult would leave them dangling. The order here is the order of the keys and columns.
std::vector<std::pair<const char*, const std::vector<double>*>> seriesOf(const JitterResult& r) {
    return {{"edge_time", &r.edgeTimes}, {"tie", &r.tie}, {"period_jitter", &r.periodJitter},
            {"cycle_to_cycle", &r.cycleToCycle}};
}

// Zero and nan count as falling.
const char* directionOf(double polarity) { return polarity > 0 ? "rising" : "falling"; }

void printJson(const JitterResult& r, const JitterCommandOptions& o) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, value] : readoutsOf(r)) {
        if (isCountReadout("jitter", name))
            out[name] = static_cast<long long>(value);
        else
            out[name] = jsonNumber(value);
    }
    nlohmann::ordered_json figures = nlohmann::ordered_json::object();
    for (const JitterFigure& f : r.figures)
        figures[f.name] = {{"count", f.figures.count},         {"mean", jsonNumber(f.figures.mean)},
                           {"rms", jsonNumber(f.figures.rms)}, {"peak_to_peak", jsonNumber(f.figures.peakToPeak)},
                           {"min", jsonNumber(f.figures.min)}, {"max", jsonNumber(f.figures.max)}};
    out["figures"] = figures;
    if (o.series) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        // The edge times set the number of rows, and elementOf yields nan past the end of a
        // shorter series: with 5 edges and 4 period jitters, row 4 has nan for period_jitter. The
        // polarity is indexed directly, so it needs an entry for each edge.
        for (size_t k = 0; k < r.edgeTimes.size(); ++k) {
            nlohmann::ordered_json row{{"index", k}, {"direction", directionOf(r.polarity[k])}};
            for (const auto& [name, values] : seriesOf(r)) row[name] = jsonNumber(elementOf(*values, k));
            rows.push_back(row);
        }
        out["edges_timed"] = rows;
    }
    addUnits(out);
    std::cout << jsonText(out) << "\n";
}

void printText(const JitterResult& r, const JitterCommandOptions& o) {
    printFigures(std::cout, readoutsOf(r), false, {"readout", "value", "unit"});
    // Eight columns to match the headings below: 0 the name, 1 the count, 2 to 6 the five
    // statistics, 7 the unit.
    std::vector<std::vector<std::string>> figures(8);
    for (const JitterFigure& f : r.figures) {
        const JitterFigures& v = f.figures;
        figures[0].push_back(f.name);
        figures[1].push_back(std::to_string(v.count));
        const double values[] = {v.mean, v.rms, v.peakToPeak, v.min, v.max};
        // The five statistics of a row share one format, so the single unit at the end holds for
        // the row, while the next row may get another. The name "mean" stands in for all five when
        // the format is chosen.
        const ReadoutColumn column = readoutColumn("mean", values, 5);
        for (size_t c = 0; c < 5; ++c) figures[2 + c].push_back(column.cell(values[c]));
        figures[7].push_back(column.prefix.unit);
    }
    std::cout << "\n";
    printTable(std::cout, {"jitter", "count", "mean", "rms", "peak_to_peak", "min", "max", "unit"}, figures, 1);
    if (!o.series) return;
    const auto series = seriesOf(r);
    std::vector<std::string> headings{"index", "direction"};
    std::vector<std::vector<std::string>> rows(2 + series.size());
    std::vector<ReadoutColumn> columns;
    // Here the format is chosen per column from the whole series, unlike the first table, where it
    // is chosen per row. columns[c] stays matched with series[c], which the loop below relies on.
    for (const auto& [name, values] : series) {
        columns.push_back(readoutColumn(name, values->data(), values->size()));
        headings.push_back(columns.back().heading);
    }
    for (size_t k = 0; k < r.edgeTimes.size(); ++k) {
        rows[0].push_back(std::to_string(k));
        rows[1].push_back(directionOf(r.polarity[k]));
        for (size_t c = 0; c < series.size(); ++c) rows[2 + c].push_back(columns[c].cell(elementOf(*series[c].second, k)));
    }
    std::cout << "\n";
    printTable(std::cout, headings, rows, 2);
}

// Draws the TIE trend and the histograms with quillet.plot.jitter from the
// result measured here, the instants labelled with their name and unit.
void plot(const JitterCommandOptions& o, const JitterResult& r, const PulseSamples& samples) {
    // Of the figures, count, rms and peak_to_peak are passed on; mean, min and max stay out of the
    // drawing.
    nlohmann::ordered_json figures = nlohmann::ordered_json::object();
    for (const JitterFigure& f : r.figures)
        figures[f.name] = {{"count", f.figures.count}, {"rms", jsonNumber(f.figures.rms)},
                           {"peak_to_peak", jsonNumber(f.figures.peakToPeak)}};
    nlohmann::ordered_json drawing{
        {"title", std::filesystem::path(o.level.input.file).filename().string()},
        {"result",
         {{"edge_times", jsonNumbers(r.edgeTimes)},
          {"tie", jsonNumbers(r.tie)},
          {"period_jitter", jsonNumbers(r.periodJitter)},
          {"figures", figures}}}};
    // Completes the drawing from the samples and so has to come before draw.
    nameRecord(drawing, samples);
    draw("jitter", drawing, o.plot);
}

const char* const kJitterFooter = R"(
The edges are the transitions of `quillet pulse` (the same level options)
whose middle reference crossing lies in --x-lim; --edges chooses rising,
falling or both (a period then runs between edges of one direction).
Readouts: edges (count), ideal_period and ideal_phase (the ideal clock: the
least-squares line through the edge instants, or --nominal-frequency with
--nominal-phase, the ideal instant of the first edge; without it the phase
that makes the mean TIE 0), mean_period, duty_cycle_distortion ((mean
positive - mean negative pulse width) / 2) and duty_cycle_distortion_pct (%
of the period). Then one row per jitter with count, mean, rms (standard
deviation, n - 1), peak_to_peak, min and max, all in t units: tie (each edge
minus the ideal clock), period (each period minus the mean period),
cycle_to_cycle (the difference of adjacent periods) and n_period_2 ...
n_period_<--max-n> (each sum of N successive periods, sliding by one, minus
their mean). --series adds one row per edge (index, direction, edge_time,
tie, period_jitter and cycle_to_cycle of the period that starts there; nan
past each series' end). --json writes "figures" and, with --series,
"edges_timed". --plot FILE.png draws the TIE over time and the histograms of
the TIE and the period jitter with their rms and peak-to-peak (.svg and .pdf
work as well; the tool's Python part, python3 with matplotlib, draws it).

Example: quillet jitter examples/clock.csv --edges rising --max-n 10 --plot jitter.png)";

}  // namespace

Run declareJitter(OptionList& options) {
    auto o = std::make_shared<JitterCommandOptions>();
    addTwoLevelOptions(options, o->level);
    options.row(option::edges, o->edges);
    options.row(option::nominalFrequency, o->nominalFrequency);
    options.row(option::nominalPhase, o->nominalPhase);
    options.row(option::maxN, o->maxN);
    options.flag("--series", o->series, "Also one row per edge").output();
    options.text("--plot", o->plot, "Draw the TIE and the histograms into FILE.png (runs Python with matplotlib)",
                 "FILE")
        .output();
    addOutputOptions(options, o->json);
    options.footer = kJitterFooter;
    return [o] { return runJitter(*o); };
}

int runJitter(const JitterCommandOptions& o) {
    // These live outside the callback because the output below still needs the result and the
    // samples. samples is handed over empty and gets its content when the callback runs.
    JitterResult result;
    JitterOptions options;
    PulseSamples samples;
    measureForCommandLine(o.level, samples, [&] {
        options = optionsOf(o);
        samples = samplesOf(o.level);
        result = jitter(samples.x, instantsOf(samples), options);
    });
    if (!o.json) noteTimeBase(samples.timeBase);
    setReadoutUnits("jitter", samples.units);
    // The drawing is made before the readouts are printed, so if it throws, none of them appear.
    // The units are registered by then.
    if (!o.plot.empty()) plot(o, result, samples);
    if (o.json)
        printJson(result, o);
    else
        printText(result, o);
    return 0;
}

}  // namespace quillet::cli
