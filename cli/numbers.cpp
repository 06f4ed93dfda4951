#include "cli/numbers.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillet::cli {
namespace {

int displayDigits = 0;

}  // namespace

std::optional<double> parseNumber(std::string_view text, bool* outOfRange) {
    if (outOfRange != nullptr) *outOfRange = false;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // A leading '+' is not the parser's; a second sign after it stays an error.
    if (text.size() > 1 && text.front() == '+' && text[1] != '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = fast_float::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Digits that overflow read as an infinity: beyond the range of a double.
    if (std::isinf(value) && text.find_first_of("0123456789") != std::string_view::npos) {
        if (outOfRange != nullptr) *outOfRange = true;
        return std::nullopt;
    }
    return value;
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

}  // namespace quillet::cli
