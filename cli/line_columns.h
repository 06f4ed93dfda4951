// The x and y columns of the file that stats and peaks measure.
#pragma once

#include <vector>

#include "cli/commands.h"

namespace quillet::cli {

struct LineColumns {
    std::vector<double> x;  // empty when the file has no x column
    std::vector<double> y;
    bool hasX;
};

LineColumns readLineColumns(const LineOptions& options);

}  // namespace quillet::cli
