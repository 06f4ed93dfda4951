// The inputs of `quillet call` as written on the command line:
//   3.5  -1e-3  nan  inf  -inf   a 1x1 double
//   true  false                  a 1x1 logical
//   [1,2,3]                      a 1x3 double row
//   [1;2;3]                      a 3x1 double column ([a,b;c,d]: a 2x2 matrix)
//   []                           an empty 0x1 column
//   @FILE  @FILE:K  @FILE:NAME   a column of a CSV file (K 1-based, NAME from
//                                the header; @FILE alone for a one-column
//                                file); @- reads standard input
//   s:TEXT                       the text TEXT as a 1xK char row, as written
//   anything else                the word itself as a 1xK char row, unless it
//                                looks like a number or a matrix (a digit
//                                first, after a sign or a point, or a
//                                bracket first): then it must be one
//                                (1e999, [1;2]; and 1.5.2 are usage errors)
#pragma once

#include <string>

#include "cli/csv_table.h"
#include "quillet/values.h"

namespace quillet::cli {

// The input written as `token`; UsageError when it cannot be read.
Arg parseCallArgument(const std::string& token, ColumnsCache& files);

}  // namespace quillet::cli
