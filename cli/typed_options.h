// Typed options of the subcommands: the text is read as the type says and a
// bad value is a usage error naming the option as typed. Ranges (NaN, a
// negative distance) are the C++ API's to refuse, by the same name.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "quillet/measurements.h"

namespace quillet::cli {

// --name NUMBER: a decimal number, nan, inf or -inf.
CLI::Option* addNumberOption(CLI::App* app, const std::string& name, double& target, const std::string& help);
// --name NUMBER that may be left out; `typeName` shows in the help.
CLI::Option* addNumberOption(CLI::App* app, const std::string& name, std::optional<double>& target,
                             const std::string& help, const char* typeName = "NUMBER");
// --name MIN[,MAX]: a least value, or both ends of a range with either left
// empty for an open end (",20", "3,", ",").
CLI::Option* addRangeOption(CLI::App* app, const std::string& name, std::optional<PeakRange>& target,
                            const std::string& help);
// --name COUNT: a whole number (no limit when not given).
CLI::Option* addCountOption(CLI::App* app, const std::string& name, std::optional<std::int64_t>& target,
                            const std::string& help);
// --name COUNT: a whole number of at least `least` (for the reading options,
// which the tool checks itself).
CLI::Option* addCountOption(CLI::App* app, const std::string& name, std::int64_t& target, std::int64_t least,
                            const std::string& help);

}  // namespace quillet::cli
