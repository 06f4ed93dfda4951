#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/line_columns.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "cli/usage_error.h"
#include "quillet/measurements.h"

namespace quillet::cli {
namespace {

double numberOption(const char* option, const std::string& text) {
    const std::optional<double> value = parseNumber(text);
    if (!value) throw UsageError(std::string(option) + " " + text + ": not a number");
    return *value;
}

}  // namespace

int runPeaks(const PeaksOptions& options) {
    PeakOptions filters;
    filters.minHeight = numberOption("--min-height", options.minHeight);
    filters.threshold = numberOption("--threshold", options.threshold);
    filters.minDistance = numberOption("--min-distance", options.minDistance);
    filters.nPeaks = numberOption("--npeaks", options.nPeaks);
    filters.descend = options.descend;
    const LineColumns line = readLineColumns(options.line);
    const Peaks peaks = findPeaks(line.y, filters);

    // x at each peak, when the file has an x column that reaches the location.
    std::vector<double> xAtPeak;
    if (line.hasX) {
        for (double location : peaks.locations) {
            const bool inside = location >= 1 && location <= static_cast<double>(line.x.size());
            xAtPeak.push_back(inside ? line.x[static_cast<size_t>(location) - 1] : NAN);
        }
    }
    if (options.line.json) {
        nlohmann::ordered_json out{{"values", jsonNumbers(peaks.values)}, {"locations", jsonNumbers(peaks.locations)}};
        if (line.hasX) out["x"] = jsonNumbers(xAtPeak);
        std::cout << out.dump() << "\n";
        return 0;
    }
    std::vector<std::string> headings{"location", "value"};
    std::vector<std::vector<std::string>> columns(2);
    for (size_t i = 0; i < peaks.values.size(); ++i) {
        columns[0].push_back(formatNumber(peaks.locations[i]));
        columns[1].push_back(formatNumber(peaks.values[i]));
    }
    if (line.hasX) {
        headings.push_back("x");
        columns.emplace_back();
        for (double x : xAtPeak) columns.back().push_back(formatNumber(x));
    }
    printTable(std::cout, headings, columns, 0);
    return 0;
}

}  // namespace quillet::cli
