/*
 * Measures the delay from the edges of one channel to the nearest edges of another, with both
 * taken from columns of one file. The second channel's settings start as the first's and are
 * overridden where an option gives them. runSkew reads both channels, measures them against one
 * time axis, and prints the summary, followed on request by one row per edge. Time base and units
 * are taken from the first channel for both.
 */
#include "cli/command_skew.h"

#include <iostream>
#include <memory>

#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/time_base.h"
#include "cli/usage_error.h"
#include "quillet/skew.h"

namespace quillet::cli {
namespace {

// Any text other than "falling" or "both", an empty one included, selects rising edges.
EdgeChoice edgeChoiceOf(const std::string& text) {
    return text == "falling" ? EdgeChoice::Falling : text == "both" ? EdgeChoice::Both : EdgeChoice::Rising;
}

SkewOptions optionsOf(const SkewCommandOptions& o) {
    SkewOptions s;
    levelOptionsOf(o.level, s.first);
    // Starts from a copy so that each setting falls back on its own. With just --second-ref-levels
    // 10,40,90 given, the second channel gets those reference levels and keeps the first's state
    // levels and tolerance.
    TwoLevelOptions second = o.level;
    if (!o.secondStateLevels.empty()) second.stateLevels = o.secondStateLevels;
    if (!o.secondTolerance.empty()) second.tolerance = o.secondTolerance;
    if (!o.secondRefLevels.empty()) second.refLevels = o.secondRefLevels;
    // The time limits pick edges of the first channel only. Kept here, they could remove the
    // second channel's edge nearest to one close to a limit.
    second.xLim.clear();
    levelOptionsOf(second, s.second);
    s.firstEdges = edgeChoiceOf(o.edges);
    // Falls back to the first channel's choice: "falling" with no second choice looks for falling
    // edges on both.
    s.secondEdges = edgeChoiceOf(o.secondEdges.empty() ? o.edges : o.secondEdges);
    return s;
}

// Writes the count as an integer, while the text output has to carry it as a double.
void printJson(const SkewResult& r, const SkewCommandOptions& o) {
    nlohmann::ordered_json out{{"count", r.delay.count},           {"mean", jsonNumber(r.delay.mean)},
                               {"std", jsonNumber(r.delay.std)},   {"min", jsonNumber(r.delay.min)},
                               {"max", jsonNumber(r.delay.max)},   {"period", jsonNumber(r.period)},
                               {"phase", jsonNumber(r.phase)}};
    if (o.delays) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        // The delays and the two arrays of edge times run in parallel, so entry k of all three
        // describes the same edge of the first channel.
        for (size_t k = 0; k < r.delays.size(); ++k)
            rows.push_back({{"index", k},
                            {"first_edge_time", jsonNumber(r.firstEdgeTimes[k])},
                            {"second_edge_time", jsonNumber(r.secondEdgeTimes[k])},
                            {"delay", jsonNumber(r.delays[k])}});
        out["delays"] = rows;
    }
    addUnits(out);
    std::cout << jsonText(out) << "\n";
}

void printText(const SkewResult& r, const SkewCommandOptions& o) {
    // printFigures takes pairs of a name and a double, hence the cast of the count.
    const std::pair<std::string, double> rows[] = {
        {"count", static_cast<double>(r.delay.count)}, {"mean", r.delay.mean}, {"std", r.delay.std},
        {"min", r.delay.min}, {"max", r.delay.max}, {"period", r.period}, {"phase", r.phase}};
    printFigures(std::cout, std::vector<std::pair<std::string, double>>(std::begin(rows), std::end(rows)), false,
                 {"delay", "value", "unit"});
    if (!o.delays) return;
    std::vector<std::string> headings{"index"};
    std::vector<std::vector<std::string>> cells(1);
    // The index cells are filled by hand; the calls below add a heading and its cells together,
    // which keeps the two lists in step.
    for (size_t k = 0; k < r.delays.size(); ++k) cells[0].push_back(std::to_string(k));
    addReadoutColumn(headings, cells, "first_edge_time", r.firstEdgeTimes);
    addReadoutColumn(headings, cells, "second_edge_time", r.secondEdgeTimes);
    addReadoutColumn(headings, cells, "delay", r.delays);
    std::cout << "\n";
    printTable(std::cout, headings, cells, 1);
}

const char* const kSkewFooter = R"(
The two channels are the columns --y A and --y B of one file (numbers from 1
or header names), sharing its t column (--x, or --dt). Each channel's edges are
the transitions of `quillet pulse` at its middle reference level; the
--second-... options set the second channel's (default: the first's), and
--x-lim chooses the first channel's edges. Rows: count, mean, std, min and
max of the delays from each edge of the first channel to the nearest edge of
the second (the later of two as near; second minus first, t), period (the
first channel's mean period) and phase (360 x mean delay / period, degrees:
the second channel's lag). --delays adds one row per edge. Without an edge
on the second channel: count 0 and nan.

Example: quillet skew two_channels.csv --y 2 --y 3 --second-ref-levels 10,40,90)";

}  // namespace

Run declareSkew(OptionList& options) {
    auto o = std::make_shared<SkewCommandOptions>();
    addTwoLevelOptions(options, o->level, false);
    // Required and taken twice, which is what lets runSkew use two channels without counting them.
    options.columns("--y", o->y, 2, "The first and the second channel's column (give it twice)").reading().require();
    options.row(option::edges, o->edges);
    options.row(option::secondEdges, o->secondEdges);
    options.row(option::secondStateLevels, o->secondStateLevels);
    options.row(option::secondTolerance, o->secondTolerance);
    options.row(option::secondRefLevels, o->secondRefLevels);
    options.flag("--delays", o->delays, "Also one row per edge").output();
    addOutputOptions(options, o->json);
    options.footer = kSkewFooter;
    return [o] { return runSkew(*o); };
}

int runSkew(const SkewCommandOptions& o) {
    SkewResult result;
    // Outlives the lambda because the time base and units are read from it after the measurement.
    std::vector<PulseSamples> channels;
    measureForCommandLine(o.level, channels, [&] {
        const SkewOptions options = optionsOf(o);
        channels = channelsOf(o.level, o.y);
        // One set of instants serves both channels, which works because the two columns share the
        // rows of one file. The order matters: a delay is second minus first, so swapping the
        // channels turns its sign.
        result = skew(channels[0].x, channels[1].x, instantsOf(channels[0]), options);
    });
    if (!o.json) noteTimeBase(channels[0].timeBase);
    setReadoutUnits("skew", channels[0].units);
    if (o.json)
        printJson(result, o);
    else
        printText(result, o);
    return 0;
}

}  // namespace quillet::cli
