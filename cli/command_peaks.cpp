#include <iostream>

#include "cli/commands.h"
#include "cli/line_columns.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "quillet/measurements.h"

namespace quillet::cli {

int runPeaks(const PeaksOptions& options) {
    const LineColumns line = readLineColumns(options.line);
    const Peaks peaks = findPeaks(line.y, options.filters);

    // x at each peak, when the file has an x column or states its sample interval.
    const bool hasX = line.hasX || line.sampleInterval > 0;
    std::vector<double> xAtPeak;
    for (std::int64_t index : peaks.indices)
        if (line.hasX)
            xAtPeak.push_back(line.x[static_cast<size_t>(index)]);
        else if (hasX)
            xAtPeak.push_back(static_cast<double>(index) * line.sampleInterval);
    if (options.line.json) {
        const std::vector<double> values(peaks.values.begin(), peaks.values.end());
        const std::vector<std::int64_t> indices(peaks.indices.begin(), peaks.indices.end());
        nlohmann::ordered_json out{{"values", jsonNumbers(values)}, {"indices", indices}};
        if (hasX) out["x"] = jsonNumbers(xAtPeak);
        writeJson(std::cout, out);
        return 0;
    }
    std::vector<std::string> headings{"index", "value"};
    std::vector<std::vector<std::string>> columns(2);
    for (size_t i = 0; i < peaks.values.size(); ++i) {
        columns[0].push_back(std::to_string(peaks.indices[i]));
        columns[1].push_back(formatNumber(peaks.values[i]));
    }
    if (hasX) {
        headings.push_back("x");
        columns.emplace_back();
        for (double x : xAtPeak) columns.back().push_back(formatNumber(x));
    }
    printTable(std::cout, headings, columns, 0);
    return 0;
}

}  // namespace quillet::cli
