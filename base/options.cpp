#include "quillet/options.h"

#include <charconv>
#include <cmath>

namespace quillet {

OptionError::OptionError(std::string key, std::string rule, bool wrongType)
    : std::invalid_argument(camelCaseOf(key) + " must " + rule),
      key_(std::move(key)),
      rule_(std::move(rule)),
      wrongType_(wrongType) {}

std::string OptionError::messageFor(const std::string& spelledKey) const {
    return spelledKey + " must " + rule_;
}

void requireNumber(const std::string& key, double value) {
    if (std::isnan(value)) throw OptionError(key, "be a number, not nan");
}

void requireNonNegative(const std::string& key, double value) {
    requireNumber(key, value);
    if (value < 0) throw OptionError(key, "be at least 0, not " + numberText(value));
}

void requireHostSize(const std::string& key, std::size_t count) {
    constexpr std::size_t most = 2147483647;
    if (count > most) throw OptionError(key, "hold at most 2147483647 elements, not " + std::to_string(count));
}

void requireSamples(const std::string& key, std::size_t count) {
    if (count == 0) throw OptionError(key, "hold at least one sample");
}

void requireSameLength(const std::string& key, std::size_t count, const std::string& otherKey,
                       std::size_t otherCount) {
    if (count != otherCount)
        throw OptionError(key, "have as many elements as " + otherKey + " (" + key + " has " +
                                   std::to_string(count) + " elements but " + otherKey + " has " +
                                   std::to_string(otherCount) + ")");
}

std::string numberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string camelCaseOf(const std::string& key) {
    std::string out;
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

std::string commandLineOptionOf(const std::string& key) {
    std::string out = "--";
    for (char c : key) out += c == '_' ? '-' : c;
    return out;
}

}  // namespace quillet
