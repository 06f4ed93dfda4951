/*
 * Turns option text into doubles and doubles into text for display. formatNumber prints a value as
 * it stands, while quantityText and numberIn split it into decimal digits and an exponent and then
 * place the point to suit an SI prefix. Both ways follow the shared displayDigits, so
 * setDisplayDigits has to run before the first value is formatted.
 */
#include "cli/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/usage_error.h"
#include "quillet/columns_file.h"
#include "quillet/readout_units.h"

namespace quillet::cli {
namespace {

int displayDigits = DefaultDisplayDigits;

// A finite value as its decimal digits (no trailing zeros) and the power of
// ten of the first: 6.754e-09 is {"6754", -9}; rounded to displayDigits, or
// the shortest that read back exactly.
struct Decimal {
    bool negative;
    std::string digits;
    int exponent;
};

// The value must be finite, since the scan below runs until it meets an 'e', which nan and inf
// lack. At six digits 6.754e-09 prints as 6.75400e-09: the digits 675400 are trimmed to 6754 and
// the exponent is -9.
Decimal decimalOf(double value) {
    char buffer[64];
    char* end;
    if (displayDigits > 0) {
        end = buffer + std::snprintf(buffer, sizeof buffer, "%.*e", displayDigits - 1, value);
    } else {
        // to_chars writes no terminator, so its end is kept to put one there for atoi.
        end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    }
    *end = '\0';
    Decimal d{buffer[0] == '-', "", 0};
    const char* p = buffer + (d.negative ? 1 : 0);
    for (; *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    d.exponent = std::atoi(p + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// digits with the decimal point after the first `whole` of them ("6754", 1
// -> "6.754"; "1", 2 -> "10"; "5", -1 -> "0.05").
std::string placed(const std::string& digits, int whole) {
    if (whole <= 0) return "0." + std::string(static_cast<size_t>(-whole), '0') + digits;
    const size_t w = static_cast<size_t>(whole);
    if (digits.size() <= w) return digits + std::string(w - digits.size(), '0');
    return digits.substr(0, w) + "." + digits.substr(w);
}

}  // namespace

std::optional<double> parseNumber(std::string_view text, bool* outOfRange) {
    return quillet::parseNumber(text, '.', outOfRange);
}

std::vector<double> numbersOf(const std::string& option, const std::string& text) {
    std::vector<double> values;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        // After the last comma npos serves as the length and takes the rest of the text. An empty
        // part, as in "1,,2", is parsed like the others, not skipped.
        const std::optional<double> value =
            parseNumber(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (!value) throw UsageError(option + " " + text + ": numbers separated by commas are needed");
        values.push_back(*value);
        if (comma == std::string::npos) return values;
        start = comma + 1;
    }
}

void setDisplayDigits(int digits) { displayDigits = digits; }

std::string formatNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    if (displayDigits > 0) {
        const int n = std::snprintf(buffer, sizeof buffer, "%.*g", displayDigits, value);
        return std::string(buffer, static_cast<size_t>(n));
    }
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

QuantityText quantityText(double value, std::string_view unit) {
    const PrefixedUnit u = prefixOf(unit);
    if (!u.prefixable || !std::isfinite(value)) return {formatNumber(value), u.prefixable ? u.base : std::string(unit)};
    // Zero has no magnitude to pick a prefix from, so it stays in the base unit.
    if (value == 0) return {formatNumber(value), u.base};
    const std::optional<ScaledUnit> scaled = scaledUnitOf(unit, value, displayDigits);
    if (!scaled) return {formatNumber(value), std::string(unit)};
    const Decimal d = decimalOf(value);
    // For 10 MHz the digits are "1" with exponent 7 and the prefix has exponent 6, so the point
    // goes after 7 - 6 + 1 = 2 digits: "10".
    return {(d.negative ? "-" : "") + placed(d.digits, d.exponent - scaled->exponent + 1), scaled->unit};
}

ColumnPrefix columnPrefix(const double* values, std::size_t count, std::string_view unit) {
    // Nan and the infinities are passed over, so one such entry does not decide the prefix for the
    // column; with no finite value this stays 0.
    double largest = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (std::isfinite(values[i])) largest = std::max(largest, std::abs(values[i]));
    const std::optional<ScaledUnit> scaled = scaledUnitOf(unit, largest, displayDigits);
    if (!scaled) return {0, std::string(unit), false};
    return {scaled->exponent, scaled->unit, true};
}

std::string numberIn(double value, const ColumnPrefix& column) {
    if (!column.prefixed || !std::isfinite(value) || value == 0) return formatNumber(value);
    const Decimal d = decimalOf(value);
    // 5e-10 in a column of ns gives -10 + 9 = -1 and is placed as 0.5. At -4 a lone digit 5 is
    // still written 0.0005; at -5 it becomes 5e-5.
    const int exponent = d.exponent - column.exponent;
    // Far below the column's largest: with an exponent, not a run of zeros.
    if (exponent < -4) return (d.negative ? "-" : "") + placed(d.digits, 1) + "e" + std::to_string(exponent);
    return (d.negative ? "-" : "") + placed(d.digits, exponent + 1);
}

std::string formatQuantity(double value, std::string_view unit) {
    const QuantityText text = quantityText(value, unit);
    return text.unit.empty() ? text.number : text.number + " " + text.unit;
}

std::string formatCount(double value) {
    // The bound of 2^63 keeps the cast within long long. A million is written 1000000 here, where
    // formatNumber at six digits gives 1e+06.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 0x1p63)
        return std::to_string(static_cast<long long>(value));
    return formatNumber(value);
}

}  // namespace quillet::cli
