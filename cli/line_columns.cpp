#include "cli/line_columns.h"

#include "cli/csv_table.h"

namespace quillet::cli {

LineColumns readLineColumns(const LineOptions& options) {
    const CsvTable table = readCsv(options.file);
    const bool single = table.columns.size() == 1;
    LineColumns line{{}, csvColumn(table, !options.y.empty() ? options.y : single ? "1" : "2"), false};
    if (!options.x.empty() || !single) {
        line.x = csvColumn(table, !options.x.empty() ? options.x : "1");
        line.hasX = true;
    }
    return line;
}

}  // namespace quillet::cli
