// The x and y columns of the file that stats and peaks measure.
#pragma once

#include <vector>

#include "cli/commands.h"
#include "quillet/readout_units.h"
#include "quillet/result_array.h"

namespace quillet::cli {

struct LineColumns {
    ResultArray<double> x;  // empty when the file has no x column
    ResultArray<double> y;
    bool hasX;
    double sampleInterval = 0;  // without an x column: x = k sampleInterval, the file's; 0 for none
    QuantityUnits units;        // of y and of x

};

// The columns; for the text output, the time base they give is noted
// (noteTimeBase).

LineColumns readLineColumns(const LineOptions& options);

}  // namespace quillet::cli
