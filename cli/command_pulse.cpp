#include "cli/command_pulse.h"

#include <iostream>
#include <optional>

#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/usage_error.h"
#include "quillet/bilevel_metrics.h"
#include "quillet/options.h"

namespace quillet::cli {
namespace {

double numberOption(const std::string& option, const std::string& text) {
    const std::optional<double> value = parseNumber(text);
    if (!value) throw UsageError(option + " " + text + ": not a number");
    return *value;
}

template <size_t N>
std::array<double, N> numbersOption(const std::string& option, const std::string& text) {
    std::array<double, N> values{};
    size_t start = 0;
    for (size_t i = 0; i < N; ++i) {
        const size_t comma = text.find(',', start);
        if ((comma == std::string::npos) != (i == N - 1))
            throw UsageError(option + " " + text + ": " + std::to_string(N) + " numbers separated by commas are needed");
        values[i] = numberOption(option, text.substr(start, comma == std::string::npos ? comma : comma - start));
        start = comma + 1;
    }
    return values;
}

BilevelOptions optionsOf(const PulseOptions& o) {
    BilevelOptions b;
    if (!o.stateLevels.empty()) b.stateLevels = numbersOption<2>("--state-levels", o.stateLevels);
    b.tolerance = numberOption("--tolerance", o.tolerance);
    b.refLevels = numbersOption<3>("--ref-levels", o.refLevels);
    if (!o.xLim.empty()) b.xLim = numbersOption<2>("--x-lim", o.xLim);
    if (!o.seekDuration.empty()) b.seekDuration = numberOption("--seek-duration", o.seekDuration);
    return b;
}

BilevelResult measure(const PulseOptions& o, const BilevelOptions& b) {
    PulseSamples samples = readPulseSamples(o.input);
    if (!o.dt.empty() && !samples.t.empty()) throw UsageError("--dt: the file has a t column already");
    if (o.input.steps) {
        if (samples.t.empty()) throw UsageError("--steps: the rows need a t column");
        holdValues(samples);
    }
    if (!samples.t.empty()) return bilevelMetrics(samples.x, samples.t, b);
    if (!o.dt.empty()) return bilevelMetrics(samples.x, numberOption("--dt", o.dt), b);
    if (samples.sampleInterval > 0) return bilevelMetrics(samples.x, samples.sampleInterval, b);
    return bilevelMetrics(samples.x, b);
}

const char* directionOf(double polarity) { return polarity > 0 ? "rising" : polarity < 0 ? "falling" : "unknown"; }

void printJson(const BilevelResult& r, bool transitions) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const BilevelReadout& readout : bilevelReadouts(r)) {
        if (readout.unit[0] == '\0')
            out[readout.name] = static_cast<long long>(readout.value);
        else
            out[readout.name] = jsonNumber(readout.value);
    }
    if (transitions) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        const BilevelTransitions& tr = r.transitions;
        for (size_t k = 0; k < tr.midCrossTimes.size(); ++k)
            rows.push_back({{"index", k},
                            {"direction", directionOf(tr.polarity[k])},
                            {"lower_cross_time", jsonNumber(tr.lowerCrossTimes[k])},
                            {"mid_cross_time", jsonNumber(tr.midCrossTimes[k])},
                            {"upper_cross_time", jsonNumber(tr.upperCrossTimes[k])},
                            {"duration", jsonNumber(tr.durations[k])},
                            {"slew_rate", jsonNumber(tr.slewRates[k])}});
        out["transitions"] = rows;
    }
    std::cout << out.dump() << "\n";
}

void printText(const BilevelResult& r, bool transitions) {
    std::vector<std::vector<std::string>> columns(3);
    for (const BilevelReadout& readout : bilevelReadouts(r)) {
        columns[0].push_back(readout.name);
        columns[1].push_back(formatNumber(readout.value));
        columns[2].push_back(readout.unit);
    }
    printTable(std::cout, {"readout", "value", "unit"}, columns, 1);
    if (!transitions) return;
    const BilevelTransitions& tr = r.transitions;
    std::vector<std::vector<std::string>> rows(7);
    for (size_t k = 0; k < tr.midCrossTimes.size(); ++k) {
        rows[0].push_back(std::to_string(k));
        rows[1].push_back(directionOf(tr.polarity[k]));
        const double values[5] = {tr.lowerCrossTimes[k], tr.midCrossTimes[k], tr.upperCrossTimes[k], tr.durations[k],
                                  tr.slewRates[k]};
        for (size_t c = 0; c < 5; ++c) rows[2 + c].push_back(formatNumber(values[c]));
    }
    std::cout << "\n";
    printTable(std::cout,
               {"index", "direction", "lower_cross_time", "mid_cross_time", "upper_cross_time", "duration", "slew_rate"},
               rows, 2);
}

}  // namespace

CLI::App* addPulseCommand(CLI::App& app, PulseOptions& o) {
    CLI::App* pulse = app.add_subcommand("pulse", "Levels, rise and fall times and slew rates of a two-level waveform");
    pulse->add_option("file", o.input.file,
                      "CSV file (one column x, or columns t,x; a scope's or logic analyser's export), a WAV "
                      "file, or - for CSV on standard input")
        ->required();
    pulse->add_option("--dt", o.dt, "Sample interval of a file without a t column (default: 1, t = 0, 1, 2, ...)");
    pulse->add_option("--t", o.input.t, "t column, index from 1 or header name (default 1 with 2+ columns)");
    pulse->add_option("--x", o.input.x, "x column (default 2, or 1 for a one-column file)");
    pulse->add_option("--channel", o.input.channel, "WAV channel, from 1 (default 1)");
    pulse->add_flag("--steps", o.input.steps,
                    "Rows are value changes that hold until the next row (logic-analyser exports)");
    pulse->add_option("--state-levels", o.stateLevels, "LOW,HIGH state levels (default: estimated by histogram)");
    pulse->add_option("--tolerance", o.tolerance, "State band half-width, % of the amplitude (default 2)");
    pulse->add_option("--ref-levels", o.refLevels, "LOWER,MIDDLE,UPPER reference levels, % (default 10,50,90)");
    pulse->add_option("--x-lim", o.xLim, "START,END of the window the readouts count (default: the whole record)");
    pulse->add_option("--seek-duration", o.seekDuration, "Settling search after each middle crossing (default 2 % of the record)");
    pulse->add_flag("--transitions", o.transitions, "Also one row per transition");
    pulse->add_flag("--json", o.json, "Write JSON");
    pulse->footer("Example: quillet pulse examples/clock.csv --transitions\n"
                  "Units: x is the unit of the samples, t the unit of the instants (seconds with --dt in seconds or a WAV file).");
    return pulse;
}

int runPulse(const PulseOptions& o) {
    BilevelResult result;
    try {
        result = measure(o, optionsOf(o));
    } catch (const OptionError& error) {
        throw UsageError(error.messageFor(commandLineOptionOf(error.key() == "sample_interval" ? "dt" : error.key())));
    }
    if (o.json)
        printJson(result, o.transitions);
    else
        printText(result, o.transitions);
    return 0;
}

}  // namespace quillet::cli
