#include "cli/line_columns.h"

#include "cli/csv_table.h"

namespace quillet::cli {

LineColumns readLineColumns(const LineOptions& options) {
    ColumnsFile file = readInput(options.file, options.read);
    const bool audio = file.sampleRate > 0;
    const bool single = file.columns.size() == 1;
    const size_t y = !options.y.empty() ? columnOf(file, options.y)
                     : audio            ? channelColumn(file, options.read)
                                        : single ? 0 : 1;
    LineColumns line{{}, std::move(file.columns[y]), false};
    if (!options.x.empty() || !single) {
        const size_t x = !options.x.empty() ? columnOf(file, options.x) : 0;
        line.x = x == y ? line.y : std::move(file.columns[x]);
        line.hasX = true;
    }
    return line;
}

}  // namespace quillet::cli
