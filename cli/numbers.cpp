#include "cli/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "quillet/columns_file.h"

namespace quillet::cli {
namespace {

int displayDigits = 0;

}  // namespace

std::optional<double> parseNumber(std::string_view text, bool* outOfRange) {
    return quillet::parseNumber(text, '.', outOfRange);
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
