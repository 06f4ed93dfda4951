/*
 * Tells whether a line of cells consists of units. isUnitsLine asks isUnit about each filled cell;
 * isUnit strips coupling and brackets, splits the rest at "/" and "*", and has isFactor remove a
 * power before isSymbol looks up what remains. Nothing is converted or kept.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "readers/columns_layout_internal.h"

namespace quillet::columns {
namespace {

constexpr std::array<std::string_view, 10> prefixes = {"", "p", "n", "u", "\xC2\xB5", "\xCE\xBC", "m", "k", "M", "G"};
constexpr std::array<std::string_view, 33> symbols = {
    "s",  "V",  "A",   "Hz",  "W",   "dB",  "dBm", "dBV", "dBc", "dBuV", "Ohm", "ohm", "\xCE\xA9", "F", "H", "C",  "K",
    "%",  "Pa", "S",   "J",   "T",   "Wb",  "deg", "rad", "Sa",  "pts",  "div", "sec", "bit",      "\xC2\xB0", "\xC2\xB0" "C",
    "S/s"};
constexpr std::array<std::string_view, 16> words = {"volt",   "volts",  "second", "seconds", "ampere", "amperes",
                                                    "amp",    "amps",   "hertz",  "watt",    "watts",  "ohms",
                                                    "percent", "samples", "decibel", "decibels"};

// Symbols are matched with their case and may carry a prefix: "mV" is "m" and "V". Words are
// matched in any case but without a prefix, so "Volts" passes and "millivolts" does not.
bool isSymbol(std::string_view token) {
    for (std::string_view prefix : prefixes) {
        if (token.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = token.substr(prefix.size());
        if (std::find(symbols.begin(), symbols.end(), rest) != symbols.end()) return true;
    }
    std::string lower(token);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(words.begin(), words.end(), lower) != words.end();
}

// One factor: a symbol with an optional power (^2, ^-1, a superscript 2 or 3).
bool isFactor(std::string_view token) {
    if (const std::size_t caret = token.find('^'); caret != std::string_view::npos) {
        std::string_view power = token.substr(caret + 1);
        if (!power.empty() && power.front() == '-') power.remove_prefix(1);
        // At least one digit must follow the caret and optional minus: "s^-1" passes, "s^" and
        // "s^x" do not.
        if (power.empty() || power.find_first_not_of("0123456789") != std::string_view::npos) return false;
        token = token.substr(0, caret);
    } else if (token.size() > 2 && (token.substr(token.size() - 2) == "\xC2\xB2" || token.substr(token.size() - 2) == "\xC2\xB3")) {
        token.remove_suffix(2);
    }
    return isSymbol(token);
}

bool isUnit(std::string_view cell) {
    // A coupling after the unit: "V DC", "V AC".
    for (std::string_view coupling : {" DC", " AC"})
        if (cell.size() > coupling.size() && cell.substr(cell.size() - coupling.size()) == coupling)
            cell.remove_suffix(coupling.size());
    if (cell.size() >= 2 && ((cell.front() == '[' && cell.back() == ']') || (cell.front() == '(' && cell.back() == ')')))
        cell = cell.substr(1, cell.size() - 2);
    if (isSymbol(cell)) return true;  // S/s
    // "V^2/Hz" is checked as "V^2", then "Hz". A trailing operator leaves an empty factor, which
    // is no symbol, so "V/" fails; so does "V / s", as blanks are not trimmed.
    for (std::size_t from = 0;;) {
        const std::size_t at = cell.find_first_of("/*", from);
        if (!isFactor(cell.substr(from, at == std::string_view::npos ? at : at - from))) return false;
        if (at == std::string_view::npos) return true;
        from = at + 1;
    }
}

}  // namespace

bool isUnitsLine(const std::vector<std::string>& cells) {
    // Stays false when every cell is empty, so a blank line is not taken for a line of units.
    bool any = false;
    for (const std::string& cell : cells) {
        if (cell.empty()) continue;
        if (!isUnit(cell)) return false;
        any = true;
    }
    return any;
}

}  // namespace quillet::columns
