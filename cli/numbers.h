// Reading and writing doubles as text. Written with the fewest digits that
// read back to the same bits, or rounded to N significant digits for display
// (--digits N); NaN and the infinities as nan, inf and -inf everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::cli {

// A decimal number, optionally signed and surrounded by blanks; "nan", "inf"
// and "infinity" in any case. Nothing when the text is anything else, or a
// number beyond the range of a double (then *outOfRange is set, when given).
std::optional<double> parseNumber(std::string_view text, bool* outOfRange = nullptr);

// The numbers of an option's "A,B,..." (UsageError naming `option` when a
// part is no number).
std::vector<double> numbersOf(const std::string& option, const std::string& text);

// 0: shortest round-trip digits (the default); N > 0: N significant digits.
void setDisplayDigits(int digits);
std::string formatNumber(double value);

}  // namespace quillet::cli
