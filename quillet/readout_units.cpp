/*
 * Finds the unit text of a named readout and picks an SI prefix to show a value with. A lookup
 * goes from the table's code to the units of the values and the abscissa, and products or
 * quotients of those are formed by splitting both into factors, adding the powers and writing the
 * result out again. Decibel units go through one table in both directions. Scaling is a separate
 * path: the value's decimal exponent and the prefix already on the unit together choose the new
 * prefix. The tables are constant, so the functions share no changing state.
 */
#include "quillet/readout_units.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quillet {
namespace {

// Each readout's unit in terms of the values (x) and the abscissa (t):
// "x", "t", "x/t", "1/t", "x*t" (a density times a bandwidth: a power),
// "dB(x*t)" (that power in decibels: dBm of mW), "y" (the values as the
// file shows them), "#" for a count or an index (a whole number, no unit),
// or a unit of its own ("%", "dB", "bit"; "" for a ratio or a fractional
// sample position). Per-element columns are named by one element's word
// ("duration"); their plural (durations, indices) reads the same.
struct ReadoutUnitEntry {
    std::string_view measurement;
    std::string_view name;
    std::string_view unit;
};

// A name alone does not settle the unit: "frequency" is "1/t" for pulse but "t" for thd and imd,
// so a lookup matches the measurement as well. A readout without a row makes readoutUnit throw,
// and the order of the rows is the order in which readoutNames lists them.
constexpr ReadoutUnitEntry table[] = {
    {"statistics", "y_max", "x"},
    {"statistics", "y_min", "x"},
    {"statistics", "x_at_max", "t"},
    {"statistics", "x_at_min", "t"},
    {"statistics", "peak_to_peak", "x"},
    {"statistics", "mean", "x"},
    {"statistics", "median", "x"},
    {"statistics", "rms", "x"},

    {"peaks", "value", "x"},
    {"peaks", "index", "#"},
    {"peaks", "x", "t"},
    {"peaks", "plateau_size", "#"},
    {"peaks", "left_edge", "#"},
    {"peaks", "right_edge", "#"},
    {"peaks", "prominence", "x"},
    {"peaks", "left_base", "#"},
    {"peaks", "right_base", "#"},
    {"peaks", "width", ""},  // in samples
    {"peaks", "width_height", "x"},
    {"peaks", "left_ip", ""},
    {"peaks", "right_ip", ""},

    {"pulse", "lower_level", "x"},
    {"pulse", "upper_level", "x"},
    {"pulse", "amplitude", "x"},
    {"pulse", "rising_count", "#"},
    {"pulse", "rise_time", "t"},
    {"pulse", "rise_slew_rate", "x/t"},
    {"pulse", "falling_count", "#"},
    {"pulse", "fall_time", "t"},
    {"pulse", "fall_slew_rate", "x/t"},
    {"pulse", "rise_preshoot", "%"},
    {"pulse", "rise_overshoot", "%"},
    {"pulse", "rise_undershoot", "%"},
    {"pulse", "rise_settling_time", "t"},
    {"pulse", "fall_preshoot", "%"},
    {"pulse", "fall_overshoot", "%"},
    {"pulse", "fall_undershoot", "%"},
    {"pulse", "fall_settling_time", "t"},
    {"pulse", "period", "t"},
    {"pulse", "frequency", "1/t"},
    {"pulse", "positive_pulse_count", "#"},
    {"pulse", "positive_pulse_width", "t"},
    {"pulse", "positive_duty_cycle", "%"},
    {"pulse", "negative_pulse_count", "#"},
    {"pulse", "negative_pulse_width", "t"},
    {"pulse", "negative_duty_cycle", "%"},
    {"pulse", "index", "#"},
    {"pulse", "polarity", "#"},
    {"pulse", "lower_cross_time", "t"},
    {"pulse", "mid_cross_time", "t"},
    {"pulse", "upper_cross_time", "t"},
    {"pulse", "duration", "t"},
    {"pulse", "slew_rate", "x/t"},
    {"pulse", "preshoot", "%"},
    {"pulse", "overshoot", "%"},
    {"pulse", "undershoot", "%"},
    {"pulse", "settling_time", "t"},
    {"pulse", "start_time", "t"},
    {"pulse", "count", "#"},

    {"jitter", "edges", "#"},
    {"jitter", "ideal_period", "t"},
    {"jitter", "ideal_phase", "t"},
    {"jitter", "mean_period", "t"},
    {"jitter", "duty_cycle_distortion", "t"},
    {"jitter", "duty_cycle_distortion_pct", "%"},
    {"jitter", "index", "#"},
    {"jitter", "edge_time", "t"},
    {"jitter", "tie", "t"},
    {"jitter", "period_jitter", "t"},
    {"jitter", "cycle_to_cycle", "t"},
    {"jitter", "count", "#"},
    {"jitter", "mean", "t"},
    {"jitter", "rms", "t"},
    {"jitter", "peak_to_peak", "t"},
    {"jitter", "min", "t"},
    {"jitter", "max", "t"},

    {"skew", "count", "#"},
    {"skew", "mean", "t"},
    {"skew", "std", "t"},
    {"skew", "min", "t"},
    {"skew", "max", "t"},
    {"skew", "period", "t"},
    {"skew", "phase", "deg"},
    {"skew", "index", "#"},
    {"skew", "first_edge_time", "t"},
    {"skew", "second_edge_time", "t"},
    {"skew", "delay", "t"},

    {"chanpower", "power", "x*t"},
    {"chanpower", "lower_index", "#"},
    {"chanpower", "upper_index", "#"},
    {"chanpower", "low_excess", "x*t"},
    {"chanpower", "high_excess", "x*t"},

    {"obw", "power", "x*t"},
    {"obw", "f_lower", "t"},
    {"obw", "f_upper", "t"},
    {"obw", "bandwidth", "t"},

    {"acpr", "main_power_db", "dB(x*t)"},
    {"acpr", "offset", "t"},
    {"acpr", "lower_db", "dB"},
    {"acpr", "upper_db", "dB"},

    {"thd", "rbw", "t"},
    {"thd", "total_harmonic_power", "x*t"},
    {"thd", "noise_power", "x*t"},
    {"thd", "max_spur_power", "x*t"},
    {"thd", "thd", "dB"},
    {"thd", "snr", "dB"},
    {"thd", "sinad", "dB"},
    {"thd", "sfdr", "dB"},
    {"thd", "enob", "bit"},
    {"thd", "band_low", "t"},
    {"thd", "band_high", "t"},
    {"thd", "fundamental_power", "x*t"},
    {"thd", "residual_power", "x*t"},
    {"thd", "thd_n", "dB"},
    {"thd", "thd_n_r", "dB"},
    {"thd", "thd_n_percent", "%"},
    {"thd", "thd_n_r_percent", "%"},
    {"thd", "band_sinad", "dB"},
    {"thd", "thd_percent", "%"},
    {"thd", "thd_r", "dB"},
    {"thd", "thd_r_percent", "%"},
    {"thd", "fundamental_dbfs", "dBFS"},
    {"thd", "residual_dbfs", "dBFS"},
    {"thd", "order", "#"},
    {"thd", "frequency", "t"},
    {"thd", "power", "x*t"},
    {"thd", "display_value", "y"},

    {"imd", "rbw", "t"},
    {"imd", "toi_upper", "dB(x*t)"},
    {"imd", "toi_lower", "dB(x*t)"},
    {"imd", "imd2_difference_frequency", "t"},
    {"imd", "imd2_sum_frequency", "t"},
    {"imd", "imd2_difference_dbc", "dBc"},
    {"imd", "imd2_sum_dbc", "dBc"},
    {"imd", "imd3_lower_dbc", "dBc"},
    {"imd", "imd3_upper_dbc", "dBc"},
    {"imd", "oip3_upper", "dB(x*t)"},
    {"imd", "oip3_lower", "dB(x*t)"},
    {"imd", "iip3_upper", "dB(x*t)"},
    {"imd", "iip3_lower", "dB(x*t)"},
    {"imd", "frequency", "t"},
    {"imd", "power_db", "dB(x*t)"},
    {"imd", "display_value", "y"},
};

// One element's word of a plural name: "durations" -> "duration",
// "indices" -> "index", "frequencies" -> "frequency".
std::string singularOf(std::string_view name) {
    // The special endings come before the plain "s", which they also end in: cutting one letter
    // from "indices" would leave "indice". The length tests keep at least one letter of the stem.
    // A word that merely ends in "s" is cut too ("rms" gives "rm"), which does no harm while
    // entryOf tries the full name first.
    if (name.size() > 4 && name.substr(name.size() - 4) == "ices") return std::string(name.substr(0, name.size() - 4)) + "ex";
    if (name.size() > 3 && name.substr(name.size() - 3) == "ies") return std::string(name.substr(0, name.size() - 3)) + "y";
    if (name.size() > 1 && name.back() == 's') return std::string(name.substr(0, name.size() - 1));
    return std::string(name);
}

// The entry of `name`, or of its singular (its last word's, or its first
// word's: "powers_db"); nullptr when the table has none.
const ReadoutUnitEntry* entryOf(std::string_view measurement, std::string_view name) {
    const std::string singular = singularOf(name);
    const std::size_t underscore = name.find('_');
    // For names whose plural is in the first word: "powers_db" does not end in "s", so singular
    // leaves it alone, while this one joins "power" and "_db" to reach the row "power_db".
    const std::string firstSingular = underscore == std::string_view::npos
                                          ? singular
                                          : singularOf(name.substr(0, underscore)) + std::string(name.substr(underscore));
    // The words are the outer loop, so an exact name anywhere in the table wins over a singular.
    // The pointer returned is into the constant table and stays valid.
    for (std::string_view word : {name, std::string_view(singular), std::string_view(firstSingular)})
        for (const ReadoutUnitEntry& entry : table)
            if (entry.measurement == measurement && entry.name == word) return &entry;
    return nullptr;
}

// A unit as symbols and their powers, in the order they first appear:
// "V^2/Hz" is {V: 2, Hz: -1}.
using Factors = std::vector<std::pair<std::string, int>>;

void multiply(Factors& factors, const std::string& symbol, int power) {
    // An empty symbol and "1" are neutral in a product, which lets "" stand for no unit and "1/s"
    // yield just s to the power -1.
    if (symbol.empty() || symbol == "1" || power == 0) return;
    for (auto& [s, p] : factors)
        if (s == symbol) {
            // A power that reaches 0 keeps its entry, and so its place in the order; textOf leaves
            // it out when writing.
            p += power;
            return;
        }
    factors.emplace_back(symbol, power);
}

// One factor's symbol and power: "V^2", "V²", "s^-1".
std::pair<std::string, int> factorOf(std::string_view text) {
    if (const std::size_t caret = text.find('^'); caret != std::string_view::npos) {
        const std::string power(text.substr(caret + 1));
        try {
            return {std::string(text.substr(0, caret)), std::stoi(power)};
        } catch (const std::exception&) {
            // Text after the caret that is not a number, as in "V^n", makes std::stoi throw; the
            // whole text then counts as one symbol of power 1 instead of failing the lookup.
            return {std::string(text), 1};
        }
    }
    // Each superscript is two bytes in UTF-8, hence the 2 in the length tests; the size must be
    // larger so that a symbol is left in front of it.
    for (const auto& [superscript, power] : {std::pair{"\xC2\xB2", 2}, std::pair{"\xC2\xB3", 3}})
        if (text.size() > 2 && text.substr(text.size() - 2) == superscript)
            return {std::string(text.substr(0, text.size() - 2)), power};
    return {std::string(text), 1};
}

Factors factorsOf(std::string_view unit, int sign) {
    Factors factors;
    std::string text(unit);
    // This must come before the split, where a single "*" separates factors: "V**2" would
    // otherwise fall apart into "V", an empty factor and "2".
    for (std::size_t at; (at = text.find("**")) != std::string::npos;) text.replace(at, 2, "^");
    int power = sign;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find_first_of("/*", from);
        const auto [symbol, p] = factorOf(std::string_view(text).substr(from, at == std::string::npos ? at : at - from));
        multiply(factors, symbol, power * p);
        if (at == std::string::npos) return factors;
        // A slash turns only the one factor after it: in "V/s*A" s gets -1 and A is back at +1.
        // When sign is -1 the same rule inverts the whole unit, so "V/s" gives V -1 and s +1.
        power = text[at] == '/' ? -sign : sign;
        from = at + 1;
    }
}

std::string factorText(const std::string& symbol, int power) {
    return power == 1 ? symbol : symbol + "^" + std::to_string(power);
}

std::string textOf(const Factors& factors) {
    Factors kept;
    for (const auto& factor : factors)
        if (factor.second != 0) kept.push_back(factor);
    // A lone reciprocal of s or Hz gets its usual name, so the "1/t" readouts show "Hz" over
    // seconds. With other factors present the power stays written out, as in "V/s".
    if (kept.size() == 1 && kept[0].second == -1 && (kept[0].first == "s" || kept[0].first == "Hz"))
        return kept[0].first == "s" ? "Hz" : "s";
    std::string numerator, denominator;
    for (const auto& [symbol, power] : kept) {
        // Each negative power gets a slash of its own, "V/s/A", because factorsOf applies a slash
        // to the next factor only; the text thus splits back into the same powers.
        if (power > 0) numerator += (numerator.empty() ? "" : "*") + factorText(symbol, power);
        if (power < 0) denominator += "/" + factorText(symbol, -power);
    }
    // Only negative powers are left, as in "1/V". With no factor left at all the result is the
    // empty text, not "1".
    if (numerator.empty() && !denominator.empty()) numerator = "1";
    return numerator + denominator;
}

// Searched by the first column in linearUnitOf and by the second in decibelUnitOf, so the order
// matters where two rows share a linear unit: "dBuV" comes before its micro-sign spelling and is
// the one returned. An empty second column marks a ratio with no reference unit. The literal
// before "A^2" is split because A is a hex digit and would be read as part of the escape.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> decibelUnits = {{
    {"dBm", "mW"},
    {"dBW", "W"},
    {"dBV", "V^2"},
    {"dBmV", "mV^2"},
    {"dBuV", "\xC2\xB5V^2"},
    {"dB\xC2\xB5V", "\xC2\xB5V^2"},
    {"dBA", "A^2"},
    {"dBuA", "\xC2\xB5" "A^2"},
    {"dBFS", "FS^2"},
    {"dBc", ""},
    {"dBr", ""},
    {"dB", ""},
}};

// The decibel unit of a power: "mW" -> "dBm", "V^2" -> "dBV"; "dB" for
// any other.
std::string decibelUnitOf(std::string_view power) {
    // The rows without a linear unit are passed over; otherwise an empty power would match the
    // first of them and come out as "dBc" instead of "dB".
    for (const auto& [decibel, linear] : decibelUnits)
        if (!linear.empty() && linear == power) return std::string(decibel);
    return "dB";
}

// Both spellings of micro are read, while siPrefix writes only the micro sign, so a unit given as
// "uV" can come back with the other spelling. An exponent added here needs its case in siPrefix as
// well.
constexpr std::array<std::pair<std::string_view, int>, 10> prefixes = {{
    {"f", -15},
    {"p", -12},
    {"n", -9},
    {"\xC2\xB5", -6},
    {"u", -6},
    {"m", -3},
    {"k", 3},
    {"M", 6},
    {"G", 9},
    {"T", 12},
}};

// The SI units a prefix may be put before, alone or over a unit ("V/s").
constexpr std::array<std::string_view, 16> prefixableSymbols = {
    "s", "V", "A", "Hz", "W", "F", "H", "C", "S", "J", "T", "Wb", "Ohm", "\xCE\xA9", "Pa", "g"};

// The match is exact and case matters. Units such as "%" or "dB" are not listed, and through this
// test prefixOf and scaledUnit refuse to scale them.
bool isPrefixable(std::string_view symbol) {
    return std::find(prefixableSymbols.begin(), prefixableSymbols.end(), symbol) != prefixableSymbols.end();
}

}  // namespace

// True for the bare letters only: an empty unit gives false, and so does a compound such as "x/t".
bool isUnknownUnit(std::string_view unit) { return unit == "x" || unit == "t" || unit == "f" || unit == "y"; }

std::string unitSymbol(std::string_view written) {
    std::string_view unit = written;
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    // The coupling goes before the brackets, since it stands outside them: "[V] DC" becomes "[V]"
    // and then "V". The strict size test keeps a unit from being emptied here.
    for (std::string_view coupling : {" DC", " AC"})
        if (unit.size() > coupling.size() && unit.substr(unit.size() - coupling.size()) == coupling)
            unit.remove_suffix(coupling.size());
    if (unit.size() >= 2 && ((unit.front() == '[' && unit.back() == ']') || (unit.front() == '(' && unit.back() == ')')))
        unit = unit.substr(1, unit.size() - 2);
    std::string lower(unit);
    // The lower-case copy serves only the search for words; the text returned keeps its case, as
    // "mW" and "MW" differ. The parameter is unsigned char because std::tolower is undefined for
    // negative values, which bytes of UTF-8 text can have as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> words = {{
        {"volt", "V"},     {"volts", "V"},   {"second", "s"},  {"seconds", "s"},  {"sec", "s"},
        {"ampere", "A"},   {"amperes", "A"}, {"amp", "A"},     {"amps", "A"},     {"hertz", "Hz"},
        {"watt", "W"},     {"watts", "W"},   {"ohm", "Ohm"},   {"ohms", "Ohm"},   {"percent", "%"},
        {"decibel", "dB"}, {"decibels", "dB"},
    }};
    // Only a whole word is replaced: "Volts" becomes "V", but "volts/s" stays as written.
    for (const auto& [word, symbol] : words)
        if (lower == word) return std::string(symbol);
    std::string text(unit);
    for (std::size_t at; (at = text.find("**")) != std::string::npos;) text.replace(at, 2, "^");
    return text;
}

std::string unitProduct(std::string_view a, std::string_view b, int power) {
    // The power is passed as the sign of b's factors and so scales each of them. "V^2/Hz" times
    // "Hz" adds -1 and 1 for Hz and leaves "V^2"; "V" with "s" and power -1 gives "V/s".
    Factors factors = factorsOf(a, 1);
    for (const auto& [symbol, p] : factorsOf(b, power)) multiply(factors, symbol, p);
    return textOf(factors);
}

bool isDecibelUnit(std::string_view unit) { return unit.substr(0, 2) == "dB"; }

bool isDecibelLevel(std::string_view unit) {
    const std::string linear = linearUnitOf(unit);
    // A level needs a reference unit: "dBm" has "mW" and passes. "dB" and "dBc" have an empty one
    // and fail, and so does a decibel unit that is not in the table, which linearUnitOf returns
    // unchanged.
    return isDecibelUnit(unit) && linear != unit && !linear.empty();
}

std::string linearUnitOf(std::string_view unit) {
    for (const auto& [decibel, linear] : decibelUnits)
        if (decibel == unit) return std::string(linear);
    // A unit that is not in the table counts as linear already and comes back as it is.
    return std::string(unit);
}

std::string readoutUnit(std::string_view measurement, std::string_view name, const QuantityUnits& units) {
    std::optional<std::string> unit = findReadoutUnit(measurement, name, units);
    // Only a missing table row is an error. An empty text is a valid unit, that of a count or a
    // ratio, which is why the lookup returns an optional.
    if (!unit)
        throw std::invalid_argument("no unit is known for readout '" + std::string(name) + "' of " +
                                    std::string(measurement));
    return *std::move(unit);
}

std::optional<std::string> findReadoutUnit(std::string_view measurement, std::string_view name,
                                           const QuantityUnits& units) {
    const ReadoutUnitEntry* entry = entryOf(measurement, name);
    if (!entry) return std::nullopt;
    const std::string_view unit = entry->unit;
    // A count and a ratio both come out as empty text; isCountReadout tells them apart.
    if (unit == "#") return "";
    const std::string& x = units.values;
    const std::string& t = units.abscissa;
    if (unit == "x") return x;
    if (unit == "t") return t;
    // Without a unit for the shown values, those of the measurement stand in.
    if (unit == "y") return units.shown.empty() ? x : units.shown;
    if (unit == "x/t") return unitProduct(x, t, -1);
    if (unit == "1/t") return unitProduct("", t, -1);
    if (unit == "x*t") return unitProduct(x, t, 1);
    // With x in "mW/Hz" and t in "Hz" the product is "mW", so the readout is in "dBm"; a product
    // with no row of its own reads "dB".
    if (unit == "dB(x*t)") return decibelUnitOf(unitProduct(x, t, 1));
    return std::string(unit);
}

bool isCountReadout(std::string_view measurement, std::string_view name) {
    const ReadoutUnitEntry* entry = entryOf(measurement, name);
    // The lookup accepts plurals here too, so "indices" is a count; an unknown name gives false
    // rather than an exception.
    return entry && entry->unit == "#";
}

PrefixedUnit prefixOf(std::string_view unit) {
    // "V/s": the prefix stands before the whole ("GV/s").
    const std::size_t slash = unit.find('/');
    const std::string_view head = unit.substr(0, slash);
    const std::string_view tail = slash == std::string_view::npos ? std::string_view() : unit.substr(slash);
    // Only a plain symbol may follow the slash: "V/s^2" and "V/s/A" are returned whole and marked
    // as not prefixable, and so is "V/ms", by the next test.
    if (!tail.empty() && tail.find_first_of("^*") != std::string_view::npos) return {0, std::string(unit), false};
    if (!tail.empty() && !isPrefixable(tail.substr(1))) return {0, std::string(unit), false};
    if (isPrefixable(head)) return {0, std::string(unit), true};
    // What follows the prefix must itself be a listed symbol, so "min" is not taken for a
    // milli-unit. "mV/s" gives exponent -3 and base "V/s". The length comes from the prefix
    // because the micro sign takes two bytes.
    for (const auto& [prefix, exponent] : prefixes)
        if (head.size() > prefix.size() && head.substr(0, prefix.size()) == prefix &&
            isPrefixable(head.substr(prefix.size())))
            return {exponent, std::string(head.substr(prefix.size())) + std::string(tail), true};
    return {0, std::string(unit), false};
}

// The empty text for 0 is a valid answer, while nullptr means that no prefix exists: the exponent
// is outside -15 to 12 or not a multiple of three. Callers must test for it before using the text.
const char* siPrefix(int exponent) {
    switch (exponent) {
        case -15: return "f";
        case -12: return "p";
        case -9: return "n";
        case -6: return "\xC2\xB5";
        case -3: return "m";
        case 0: return "";
        case 3: return "k";
        case 6: return "M";
        case 9: return "G";
        case 12: return "T";
        default: return nullptr;
    }
}

}  // namespace quillet

namespace quillet {

std::optional<ScaledUnit> scaledUnit(std::string_view unit, int decimalExponent) {
    const PrefixedUnit u = prefixOf(unit);
    if (!u.prefixable) return std::nullopt;
    const int exponent = decimalExponent + u.exponent;
    // Rounds down for negative exponents as well, where plain division would round towards zero:
    // -4 gives -(6 / 3) = -2, so 0.00025 V reads as 250 micro, not 0.25 milli.
    const int thousands = exponent >= 0 ? exponent / 3 : -((2 - exponent) / 3);
    const char* prefix = siPrefix(3 * thousands);
    if (!prefix) return std::nullopt;
    // The first field is the power of ten from the given unit to the new one. For 25000 mV the
    // exponent is 4 - 3 = 1, thousands is 0 and the field is 0 + 3, so the value divided by 10^3
    // reads 25 V.
    return ScaledUnit{3 * thousands - u.exponent, prefix + u.base};
}

std::optional<ScaledUnit> scaledUnitOf(std::string_view unit, double value, int digits) {
    // Zero has no decimal exponent, and infinity or NaN would print without the "e" searched for
    // below.
    if (!std::isfinite(value) || value == 0) return std::nullopt;
    char buffer[64];
    // The exponent is taken after rounding to the digits shown: 999.96 at 4 digits prints as
    // 1.000e+03, so it moves up to the next prefix instead of showing as 1000. With digits 0 or
    // less the shortest exact form is used.
    char* end = digits > 0 ? buffer + std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value)
                           : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    *end = '\0';
    return scaledUnit(unit, std::atoi(std::strchr(buffer, 'e') + 1));
}

std::vector<std::string> readoutNames(std::string_view measurement) {
    std::vector<std::string> names;
    // Names come as the table spells them, in the singular; an unknown measurement gives an empty
    // list.
    for (const ReadoutUnitEntry& entry : table)
        if (entry.measurement == measurement) names.emplace_back(entry.name);
    return names;
}

}  // namespace quillet
