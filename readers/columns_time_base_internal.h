// The time base a text table states (in settings lines, settings columns or
// comments), and the time column it finds among the columns read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillet/columns_file.h"
#include "readers/columns_layout_internal.h"

namespace quillet::columns {

// The first sample interval stated, and the start, as found so far.
struct StatedTimeBase {
    double interval = 0;  // seconds; 0 while none is found
    std::string statement;       // the interval's words as written
    double start = 0;            // seconds at the first sample
    std::string startStatement;  // its words; "" when none is stated
};

// A comment line ("; Samplerate: 1 MHz", its comment mark included).
void readCommentLine(std::string_view line, char decimal, StatedTimeBase& stated);

// The head's lines before the samples and the settings columns beside them:
// a key cell and the value after it ("Sample Interval,1e-09[,s]"), or a key
// over its value in the next line ("Start,Increment" over "-2.5e-08,5e-10").
void readHeadLines(const std::vector<HeadLine>& head, const Layout& layout, char decimal, StatedTimeBase& stated);

// file.timeBase from what was stated and the columns read; unless
// `rawValues`, the time column is made seconds.
void settleTimeBase(const StatedTimeBase& stated, bool rawValues, ColumnsFile& file);

}  // namespace quillet::columns
