/*
 * Finds the peaks of one column and writes them as a text table or as JSON arrays. findPeaks fills
 * the result, columnsOf turns it into a list of column views, and both outputs walk that list. The
 * views borrow their numbers from the result and from a vector of x values, so both must stay
 * alive and unmoved until the output is written. The text output needs a format set on the number
 * columns first; the JSON output takes the raw values.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/line_columns.h"
#include "cli/numbers.h"
#include "cli/output.h"
#include "quillet/measurements.h"

namespace quillet::cli {
namespace {

// One column of the table and its JSON key: a property per peak, read from
// the results where they lie and formatted as it is written.
struct PeakColumn {
    std::string heading;  // the table's, one peak's word ("prominence")
    std::string key;      // the JSON key, the Python attribute ("prominences")
    // Exactly one of these two pointers is set, and that choice tells number columns from index
    // columns. Neither is owned.
    const double* numbers = nullptr;
    const std::int64_t* integers = nullptr;

    ReadoutColumn format{};  // of numbers, set once the rows are known (withUnits)

    // For a number column the format must have been set before, which runPeaks does for the text
    // table only. The row is not checked against the length, since the view does not know it.
    std::string cell(size_t r) const { return numbers ? format.cell(numbers[r]) : std::to_string(integers[r]); }
    // Bypasses the format, so rounding and unit prefixes chosen for the table do not reach the
    // JSON.
    nlohmann::ordered_json json(size_t r) const {
        return numbers ? jsonNumber(numbers[r]) : nlohmann::ordered_json(integers[r]);
    }
};

PeakColumn numbers(std::string heading, std::string key, const double* values) {
    return {std::move(heading), std::move(key), values, nullptr};
}

// Keeps just the array's address: the array must outlive the column.
PeakColumn numbers(std::string heading, std::string key, const ResultArray<double>& values) {
    return numbers(std::move(heading), std::move(key), values.data());
}

PeakColumn indices(std::string heading, std::string key, const ResultArray<std::int64_t>& values) {
    return {std::move(heading), std::move(key), nullptr, values.data()};
}

// index, value, x (when the file has an x column or states its time base),
// then the properties the filters computed.
// `xAtPeak` holds the x column's values.
std::vector<PeakColumn> columnsOf(const Peaks& peaks, const LineColumns& line, std::vector<double>& xAtPeak) {
    std::vector<PeakColumn> columns;
    // The index column must come first and the value column second, because runPeaks swaps these
    // two places for JSON.
    columns.push_back(indices("index", "indices", peaks.indices));
    columns.push_back(numbers("value", "values", peaks.values));
    // An x column wins over a time base. With neither there is no x column in the output, as it
    // would only repeat the index.
    if (line.hasX || line.instants) {
        xAtPeak.reserve(peaks.indices.size());
        for (std::int64_t index : peaks.indices)
            xAtPeak.push_back(line.hasX ? line.x[static_cast<size_t>(index)]
                                        : instantAt(*line.instants, static_cast<size_t>(index)));
        // The address is taken after the last push_back, so no later growth can move the values.
        // The vector belongs to the caller, which lets the pointer outlive this function.
        columns.push_back(numbers("x", "x", xAtPeak.data()));
    }
    // The three property groups are tested separately, so a group that was not computed adds no
    // columns rather than empty ones.
    if (const auto& p = peaks.plateaus) {
        columns.push_back(indices("plateau_size", "plateau_sizes", p->plateauSizes));
        columns.push_back(indices("left_edge", "left_edges", p->leftEdges));
        columns.push_back(indices("right_edge", "right_edges", p->rightEdges));
    }
    if (const auto& p = peaks.prominences) {
        columns.push_back(numbers("prominence", "prominences", p->prominences));
        columns.push_back(indices("left_base", "left_bases", p->leftBases));
        columns.push_back(indices("right_base", "right_bases", p->rightBases));
    }
    if (const auto& w = peaks.widths) {
        columns.push_back(numbers("width", "widths", w->widths));
        columns.push_back(numbers("width_height", "width_heights", w->widthHeights));
        columns.push_back(numbers("left_ip", "left_ips", w->leftIps));
        columns.push_back(numbers("right_ip", "right_ips", w->rightIps));
    }
    return columns;
}

const char* const footer = R"(
Peaks are local maxima (a flat top counts once, at its first sample) and every
+inf sample. Rows: index (0-based), value, and x when the file has an x column
or a sample interval (x as for stats), each heading with its unit (value
(V), x (ms));
--json writes {"values", "indices", "x"}. The filters apply in this order:
--plateau-size, --min-height, --threshold, --min-distance, --prominence,
--width, then --n-peaks and --sort; the properties they compute are columns
(plateau_size, left_edge, right_edge; prominence, left_base, right_base;
width, width_height, left_ip, right_ip) and JSON keys (plateau_sizes, ...).
"--prominence ," computes the prominences and keeps every peak.

Example: quillet peaks clock.csv --y x --min-height 0.5 --min-distance 25
         quillet peaks noise.csv --prominence 0.2 --width 3,20 --wlen 500)";

// Keeps the text of --sort beside the options, since the filters hold an enum that can be set only
// once the text has been parsed.
struct PeaksCommand {
    PeaksOptions options;
    std::string sort;
};

}  // namespace

Run declarePeaks(OptionList& options) {
    auto command = std::make_shared<PeaksCommand>();
    // A reference into the shared command, so the rows below write to the same object that the
    // closure reads later.
    PeakOptions& filters = command->options.filters;
    addLineOptions(options, command->options.line);
    options.row(option::minHeight, filters.minHeight);
    options.row(option::threshold, filters.threshold);
    options.row(option::minDistance, filters.minDistance);
    options.row(option::plateauSize, filters.plateauSize);
    options.row(option::prominence, filters.prominence);
    options.row(option::width, filters.width);
    options.row(option::wlen, filters.wlen);
    options.row(option::relHeight, filters.relHeight);
    options.row(option::nPeaks, filters.nPeaks);
    options.row(option::sort, command->sort);
    options.footer = footer;
    return [command] {
        // Only the exact text "descend" selects the descending order; any other text, an empty one
        // included, gives the order by location.
        command->options.filters.sort = command->sort == "descend" ? PeakSort::Descend : PeakSort::Location;
        return runPeaks(command->options);
    };
}

int runPeaks(const PeaksOptions& options) {
    const LineColumns line = readLineColumns(options.line);
    const Peaks peaks = findPeaks(line.y, options.filters);
    setReadoutUnits("peaks", line.units);
    // As SciPy warns: a window shorter than a flat top, a --rel-height of 0.
    if (peaks.zeroProminence) std::cerr << "quillet peaks: warning: some peaks have a prominence of 0\n";
    // Warnings go to stderr so that a table or JSON read from stdout stays intact.
    if (peaks.zeroWidth) std::cerr << "quillet peaks: warning: some peaks have a width of 0\n";
    // Declared here, not inside columnsOf, because the x column points into it until the output is
    // done.
    std::vector<double> xAtPeak;
    std::vector<PeakColumn> columns = columnsOf(peaks, line, xAtPeak);
    // One row count serves all columns, so each property array must hold an entry for each peak.
    const size_t rows = peaks.indices.size();
    if (options.line.json) {
        // values before indices, as the result is (values, indices).
        std::swap(columns[0], columns[1]);
        std::vector<std::string> keys;
        for (const PeakColumn& c : columns) keys.push_back(c.key);
        // The callback takes the column first and the row second, and is bound to the order after
        // the swap.
        writeJsonArrays(std::cout, keys, std::vector<size_t>(columns.size(), rows),
                        [&](size_t k, size_t i) { return columns[k].json(i); });
        return 0;
    }
    std::vector<std::string> headings;
    for (PeakColumn& c : columns) {
        // Index columns have no unit and keep their plain heading.
        if (c.numbers) {
            c.format = readoutColumn(c.key, c.numbers, rows);
            // The format is looked up by the plural key, whose text then opens the heading. Only
            // that opening is replaced: "values (V)" loses the six characters of "values" and
            // becomes "value (V)", with the unit kept.
            c.format.heading.replace(0, c.key.size(), c.heading);
        }
        headings.push_back(c.numbers ? c.format.heading : c.heading);
    }
    printTable(std::cout, headings, rows, [&](size_t c, size_t r) { return columns[c].cell(r); }, 0);
    return 0;
}

}  // namespace quillet::cli
