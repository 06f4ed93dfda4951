// Options of the functions by meaning are checked before any call; a refused
// option throws OptionError naming it by its key in the shared snake_case
// vocabulary, which each front end spells the way its user typed it.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "quillet/option_table.h"

namespace quillet {

class OptionError : public std::invalid_argument {
public:
    // `key` is the snake_case name ("min_distance"); `rule` completes the
    // sentence "<name> must ..." ("be a number, not NaN").
    OptionError(std::string key, std::string rule, bool wrongType = false);
    const std::string& key() const { return key_; }
    const std::string& rule() const { return rule_; }
    // True when the value has the wrong type (a TypeError in Python).
    bool wrongType() const { return wrongType_; }
    // The message with the key spelled as a front end spells it.
    std::string messageFor(const std::string& spelledKey) const;

private:
    std::string key_;
    std::string rule_;
    bool wrongType_;
};

// The common checks, each throwing OptionError for `key`:
// a number, not NaN;
void requireNumber(const std::string& key, double value);
// a number >= 0 (distances, widths, durations);
void requireNonNegative(const std::string& key, double value);
// at most 2147483647 elements, the most a host array holds (checked
// before anything is allocated for the call);
void requireHostSize(const std::string& key, std::size_t count);
// at least one sample ("y must hold at least one sample");
void requireSamples(const std::string& key, std::size_t count);
// as many elements as `otherKey` ("x has 9 elements but y has 10").
void requireSameLength(const std::string& key, std::size_t count, const std::string& otherKey,
                       std::size_t otherCount);

// A Number or Count of the option table by its row's rule: not NaN, whole
// for a Count, and within the rule's range ("be from 0 to 100, not 120").
void requireOption(const OptionRow& row, double value);
// The values of a Numbers row: numbers, not NaN, each within the row's
// rule ("hold numbers that are at least 0, not -1"), in the row's order
// ("increase: 90, 50, 10").
void requireNumbers(const OptionRow& row, const double* values, std::size_t count);
template <std::size_t N>
void requireNumbers(const OptionRow& row, const std::array<double, N>& values) {
    requireNumbers(row, values.data(), N);
}
// One of a Choice row's words ("be one of 'constant', 'none', not 'linear'").
void requireChoice(const OptionRow& row, const std::string& word);
// One of `choices`, for `key`.
void requireChoice(const std::string& key, OptionChoices choices, const std::string& word);
// The range a rule states, completing "<name> must ...": "be at least 0",
// "be from 0 to 700", "be at most 1", "be greater than 0 and at most 1",
// "be a finite number at least 1", "be a positive finite number"; "" for
// any number.
std::string ruleText(const OptionRule& rule);

// A double in the fewest digits that read back to it (nan, inf, -inf), for messages.
std::string numberText(double value);

// "min_distance" -> "minDistance" (C++), "--min-distance" (command line).
std::string camelCaseOf(const std::string& key);
std::string commandLineOptionOf(const std::string& key);

}  // namespace quillet
