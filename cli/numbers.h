// Reading and writing doubles as text. Text for people is rounded to six
// significant digits (--digits N: N), or written with the fewest digits that
// read back to the same bits (--exact); a quantity in an SI unit carries an
// engineering prefix ("6.754 ns", "10 MHz"), moved by its decimal point
// alone, so that no rounding is added. NaN and the infinities are nan, inf
// and -inf everywhere.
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

// N > 0: N significant digits; 0: the fewest that read back to the same bits.
constexpr int DefaultDisplayDigits = 6;
void setDisplayDigits(int digits);
std::string formatNumber(double value);

// A value in `unit` for people: its number and its unit, with an SI prefix
// where the unit takes one ("6.754" "ns", for 6.754e-09 in s; "-59.59" "dB").
struct QuantityText {
    std::string number;
    std::string unit;
};
QuantityText quantityText(double value, std::string_view unit);
// The same as one text: "6.754 ns", or the number alone without a unit.
std::string formatQuantity(double value, std::string_view unit);

// Values of one table column in one prefix: the prefix of the largest
// finite value's thousands (none when the unit takes none).
struct ColumnPrefix {
    int exponent = 0;  // of the prefix
    std::string unit;  // the unit with it ("ns")
    bool prefixed = false;
};
ColumnPrefix columnPrefix(const double* values, std::size_t count, std::string_view unit);
// value in the column's unit, without it ("0.5" in a column of ns for 5e-10 s).
std::string numberIn(double value, const ColumnPrefix& column);

// A count as a whole number whatever the digits ("100000"); a value that is
// no whole number as formatNumber writes it.
std::string formatCount(double value);

}  // namespace quillet::cli
