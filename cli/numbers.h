// Reading and writing doubles as text: every finite double is written with the
// fewest digits that read back to the same bits; NaN and the infinities as
// NaN, Inf and -Inf, which read back as well.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::cli {

// A decimal number, optionally signed and surrounded by blanks; "nan", "inf"
// and "infinity" in any case. Nothing when the text is anything else, or a
// number beyond the range of a double (then *outOfRange is set, when given).
std::optional<double> parseNumber(std::string_view text, bool* outOfRange = nullptr);

std::string formatNumber(double value);

}  // namespace quillet::cli
