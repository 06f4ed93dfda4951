#include "cli/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli/usage_error.h"
#include "quillet/columns_file.h"

namespace quillet::cli {
namespace {

int displayDigits = 0;

}  // namespace

std::optional<double> parseNumber(std::string_view text, bool* outOfRange) {
    return quillet::parseNumber(text, '.', outOfRange);
}

std::vector<double> numbersOf(const std::string& option, const std::string& text) {
    std::vector<double> values;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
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

}  // namespace quillet::cli
