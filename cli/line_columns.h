// The x and y columns of the file that stats and peaks measure.
#pragma once

#include <optional>
#include <vector>

#include "cli/commands.h"
#include "quillet/columns_file.h"
#include "quillet/readout_units.h"
#include "quillet/result_array.h"

namespace quillet::cli {

struct LineColumns {
    ResultArray<double> x;  // empty when the file has no x column
    ResultArray<double> y;
    bool hasX;
    // Without an x column, the time base that gives x at sample k
    // (instantAt): the sample interval given (--dt, --rate), the file's
    // stated one, or a capture's time base, whose time column is not built;
    // none for the sample index.
    std::optional<TimeBase> instants{};
    QuantityUnits units;  // of y and of x
};

// FILE, --x, --y, the read options (--dt and --rate among them), --json and
// --digits.
void addLineOptions(OptionList& options, LineOptions& line);

// The columns; for the text output, the time base they give is noted
// (noteTimeBase).

LineColumns readLineColumns(const LineOptions& options);

}  // namespace quillet::cli
