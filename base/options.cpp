/*
 * Checks option values against their rules and turns a failure into an OptionError that reads as
 * key, "must", rule. The checks supply only the rule part, mostly from ruleText and numberText, so
 * messageFor can word the same failure for another spelling of the key. Range checks refuse NaN
 * first, because a NaN comparison is false and would give a misleading message or none.
 */
#include "quillet/options.h"

#include <charconv>
#include <cmath>

namespace quillet {

// The base builds its message from key and rule before the members move them away.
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

// Infinity passes; only NaN and values below zero are refused.
void requireNonNegative(const std::string& key, double value) {
    requireNumber(key, value);
    if (value < 0) throw OptionError(key, "be at least 0, not " + numberText(value));
}

// The limit is the largest signed 32-bit integer.
void requireHostSize(const std::string& key, std::size_t count) {
    constexpr std::size_t most = 2147483647;
    if (count > most) throw OptionError(key, "hold at most 2147483647 elements, not " + std::to_string(count));
}

void requireSamples(const std::string& key, std::size_t count) {
    if (count == 0) throw OptionError(key, "hold at least one sample");
}

// The error is filed under key; otherKey appears only in the text and keeps its given spelling.
void requireSameLength(const std::string& key, std::size_t count, const std::string& otherKey,
                       std::size_t otherCount) {
    if (count != otherCount)
        throw OptionError(key, "have as many elements as " + otherKey + " (" + key + " has " +
                                   std::to_string(count) + " elements but " + otherKey + " has " +
                                   std::to_string(otherCount) + ")");
}

namespace {

std::string leastText(const OptionRule& rule) {
    return (rule.leastIncluded ? "at least " : "greater than ") + numberText(rule.least);
}

std::string mostText(const OptionRule& rule) {
    return (rule.mostIncluded ? "at most " : "less than ") + numberText(rule.most);
}

// The finite flag is tested apart from the limits, since an included infinite limit would let
// infinity through.
bool withinRule(const OptionRule& rule, double value) {
    return (rule.leastIncluded ? value >= rule.least : value > rule.least) &&
           (rule.mostIncluded ? value <= rule.most : value < rule.most) && !(rule.finite && std::isinf(value));
}

}  // namespace

// An infinite limit counts as no limit and goes unmentioned. Least 0 included with most 1 excluded
// gives "be at least 0 and less than 1"; finite with only least 1 included gives "be a finite
// number at least 1".
std::string ruleText(const OptionRule& rule) {
    const bool least = !std::isinf(rule.least), most = !std::isinf(rule.most);
    if (rule.finite && rule.least == 0.0 && !rule.leastIncluded && !most) return "be a positive finite number";
    // Both ends bound a number to finite values already.
    const std::string finite = rule.finite && !(least && most) ? "a finite number" : "";
    std::string range;
    if (least && most && rule.leastIncluded && rule.mostIncluded)
        range = "from " + numberText(rule.least) + " to " + numberText(rule.most);
    else if (least && most)
        range = leastText(rule) + " and " + mostText(rule);
    else if (least)
        range = leastText(rule);
    else if (most)
        range = mostText(rule);
    // With nothing to say the text is empty, without even the "be ".
    if (finite.empty() && range.empty()) return "";
    return "be " + finite + (finite.empty() || range.empty() ? "" : " ") + range;
}

void requireOption(const OptionRow& row, double value) {
    const std::string key(row.key);
    requireNumber(key, value);
    // Infinity is let past here, so the row's own rule decides whether a count may be infinite.
    if (row.kind == OptionKind::Count && std::floor(value) != value && std::isfinite(value))
        throw OptionError(key, "be a whole number, not " + numberText(value));
    if (!withinRule(row.rule, value)) throw OptionError(key, ruleText(row.rule) + ", not " + numberText(value));
}

// Every value is checked against the range before the order is looked at, so a range error wins
// over an order error.
void requireNumbers(const OptionRow& row, const double* values, std::size_t count) {
    const std::string key(row.key);
    for (std::size_t i = 0; i < count; ++i) {
        if (std::isnan(values[i])) throw OptionError(key, "hold numbers, not NaN");
        if (withinRule(row.rule, values[i])) continue;
        const std::string range = ruleText(row.rule).substr(3);  // without its "be "
        throw OptionError(key, "hold numbers that are " + range + ", not " + numberText(values[i]));
    }
    const OptionOrder order = row.rule.order;
    // Starting at 1 compares each value with its predecessor; empty and one-element arrays are in
    // order.
    for (std::size_t i = 1; i < count && order != OptionOrder::Any; ++i) {
        const bool strictly = order == OptionOrder::Increasing;
        // Equal neighbours such as 1, 1 fail only when the order is Increasing.
        if (strictly ? values[i] > values[i - 1] : values[i] >= values[i - 1]) continue;
        std::string list;
        for (std::size_t k = 0; k < count; ++k) list += (list.empty() ? "" : ", ") + numberText(values[k]);
        throw OptionError(key, std::string(strictly ? "increase: " : "not decrease: ") + list);
    }
}

// The match is exact, including case. The quoted list grows during the search and is used only if
// no choice matches.
void requireChoice(const std::string& key, OptionChoices choices, const std::string& word) {
    std::string listed;
    for (std::string_view choice : choices) {
        if (word == choice) return;
        listed += (listed.empty() ? "'" : ", '") + std::string(choice) + "'";
    }
    throw OptionError(key, "be one of " + listed + ", not '" + word + "'");
}

void requireChoice(const OptionRow& row, const std::string& word) {
    requireChoice(std::string(row.key), row.choices, word);
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// 0.1 stays "0.1"; 32 characters hold the longest one. It adds no terminator, hence the end
// pointer.
std::string numberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Turns min_peak_height into minPeakHeight. Underscores are dropped, and only an ASCII letter
// right after one is raised: a_1b becomes a1b.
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

// Turns min_peak_height into --min-peak-height.
std::string commandLineOptionOf(const std::string& key) {
    std::string out = "--";
    for (char c : key) out += c == '_' ? '-' : c;
    return out;
}

}  // namespace quillet
