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

std::string ruleText(const OptionRule& rule) {
    const bool noLeast = std::isinf(rule.least), noMost = std::isinf(rule.most);
    if (rule.finite && rule.least == 0.0 && !rule.leastIncluded && noMost) return "be a positive finite number";
    if (rule.finite && noLeast && noMost) return "be a finite number";
    const std::string finite = rule.finite ? "a finite number " : "";
    if (!noLeast && !noMost) return "be " + finite + "from " + numberText(rule.least) + " to " + numberText(rule.most);
    if (!noLeast) return "be " + finite + (rule.leastIncluded ? "at least " : "greater than ") + numberText(rule.least);
    return "";
}

void requireOption(const OptionRow& row, double value) {
    const std::string key(row.key);
    requireNumber(key, value);
    if (row.kind == OptionKind::Count && std::floor(value) != value && std::isfinite(value))
        throw OptionError(key, "be a whole number, not " + numberText(value));
    const OptionRule& r = row.rule;
    const bool inRange = (r.leastIncluded ? value >= r.least : value > r.least) &&
                         (r.mostIncluded ? value <= r.most : value < r.most) && !(r.finite && std::isinf(value));
    if (!inRange) throw OptionError(key, ruleText(r) + ", not " + numberText(value));
}

void requireNumbers(const OptionRow& row, const double* values, std::size_t count) {
    const std::string key(row.key);
    for (std::size_t i = 0; i < count; ++i)
        if (std::isnan(values[i])) throw OptionError(key, "hold numbers, not NaN");
    const OptionOrder order = row.rule.order;
    for (std::size_t i = 1; i < count && order != OptionOrder::Any; ++i) {
        const bool strictly = order == OptionOrder::Increasing;
        if (strictly ? values[i] > values[i - 1] : values[i] >= values[i - 1]) continue;
        std::string list;
        for (std::size_t k = 0; k < count; ++k) list += (list.empty() ? "" : ", ") + numberText(values[k]);
        throw OptionError(key, std::string(strictly ? "increase: " : "not decrease: ") + list);
    }
}

void requireChoice(const OptionRow& row, const std::string& word) {
    std::string listed;
    for (std::string_view choice : row.choices) {
        if (word == choice) return;
        listed += (listed.empty() ? "" : ", ") + std::string(choice);
    }
    throw OptionError(std::string(row.key), "be one of " + listed + ", not '" + word + "'");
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
