#include <iostream>

#include "cli/commands.h"
#include "cli/line_columns.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "quillet/measurements.h"

namespace quillet::cli {

int runStats(const LineOptions& options) {
    LineColumns line = readLineColumns(options);
    if (!line.hasX)  // without an x column the abscissas are the 1-based sample positions
        for (size_t i = 0; i < line.y.size(); ++i) line.x.push_back(static_cast<double>(i + 1));
    const LineStats s = statistics(line.x, line.y);
    const std::pair<const char*, double> figures[8] = {
        {"yMax", s.yMax},           {"yMin", s.yMin},           {"xAtMax", s.xAtMax},
        {"xAtMin", s.xAtMin},       {"peakToPeak", s.peakToPeak}, {"meanValue", s.meanValue},
        {"medianValue", s.medianValue}, {"rmsValue", s.rmsValue}};
    if (options.json) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const auto& [name, value] : figures) out[name] = jsonNumber(value);
        std::cout << out.dump() << "\n";
        return 0;
    }
    std::vector<std::vector<std::string>> columns(2);
    for (const auto& [name, value] : figures) {
        columns[0].push_back(name);
        columns[1].push_back(formatNumber(value));
    }
    printTable(std::cout, {"statistic", "value"}, columns, 1);
    return 0;
}

}  // namespace quillet::cli
