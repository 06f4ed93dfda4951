/*
 * Collects the sample interval and start that a table states in its comments or head lines, then
 * settles which column, if any, is time. readCommentLine and readHeadLines both split text into a
 * key and a value and pass them to take, which fills one shared StatedTimeBase. The first usable
 * interval or rate wins, and so does the first usable start, so the order in which lines are read
 * decides between conflicting statements. settleTimeBase belongs after all that reading, because
 * it copies the result once and may rewrite the first column in place.
 */
#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "readers/columns_internal.h"
#include "readers/columns_time_base_internal.h"

namespace quillet::columns {
namespace {

enum class Key { None, Interval, Rate, Start };

// Lower-case letters and digits only: "Sample Interval" and "X_INC" as
// "sampleinterval" and "xinc".
std::string folded(std::string_view text) {
    std::string out;
    // The casts to unsigned char matter for UTF-8 bytes: a negative char passed to isalnum or
    // tolower is undefined behaviour.
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The whole folded cell has to equal a listed word, so "Start Time" gives "starttime" and matches,
// while "Start Time Zone" does not. Words added to the lists must already be folded, or they can
// never match.
Key keyOf(std::string_view cell) {
    static constexpr std::array<std::string_view, 12> intervals = {
        "sampleinterval", "samplinginterval", "sampleperiod", "samplingperiod", "timeinterval", "timeincrement",
        "xinc",           "xincrement",       "increment",    "dt",             "deltat",       "timestep"};
    static constexpr std::array<std::string_view, 7> rates = {"samplerate",      "samplingrate",     "samplefrequency",
                                                              "samplingfrequency", "samplespersecond", "fs",
                                                              "srate"};
    static constexpr std::array<std::string_view, 6> starts = {"start", "starttime", "xstart", "xorigin", "xorg", "xzero"};
    const std::string key = folded(cell);
    const auto among = [&key](const auto& words) { return std::find(words.begin(), words.end(), key) != words.end(); };
    if (among(intervals)) return Key::Interval;
    if (among(rates)) return Key::Rate;
    if (among(starts)) return Key::Start;
    return Key::None;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// "[ms]" and "(ms)" as "ms".
std::string_view unbracketed(std::string_view unit) {
    unit = trimmed(unit);
    if (unit.size() >= 2 && ((unit.front() == '[' && unit.back() == ']') || (unit.front() == '(' && unit.back() == ')')))
        unit = trimmed(unit.substr(1, unit.size() - 2));
    return unit;
}

// 10^exponent times the value, correctly rounded for the exact powers.
double scaled(double value, int exponent) {
    // The power is built with a positive exponent and then divided by, since 10^3 is an exact
    // double and 10^-3 is not. 250 at exponent -3 is 250 / 1000 = 0.25, rounded once.
    const double power = std::pow(10.0, std::abs(exponent));
    return exponent < 0 ? value / power : value * power;
}

// The power of ten of a time unit in seconds: "ms" -3; nothing for another unit.
std::optional<int> secondsExponent(std::string_view unit) {
    // Both UTF-8 spellings of micro are listed: the micro sign and the Greek letter mu.
    static constexpr std::array<std::pair<std::string_view, int>, 7> prefixes = {
        {{"", 0}, {"m", -3}, {"u", -6}, {"\xC2\xB5", -6}, {"\xCE\xBC", -6}, {"n", -9}, {"p", -12}}};
    static constexpr std::array<std::string_view, 4> symbols = {"s", "sec", "secs", "seconds"};
    unit = unbracketed(unit);
    for (const auto& [prefix, exponent] : prefixes) {
        // "ms" passes the empty prefix but is no symbol itself; the prefix "m" then leaves "s" and
        // gives -3. "min" leaves "in" and gives nothing. An empty unit matches no symbol either.
        if (unit.substr(0, prefix.size()) != prefix) continue;
        if (std::find(symbols.begin(), symbols.end(), unit.substr(prefix.size())) != symbols.end()) return exponent;
    }
    return std::nullopt;
}

// The power of ten of a rate unit in samples per second: "MHz" 6, "kSa/s" 3.
std::optional<int> perSecondExponent(std::string_view unit) {
    // Case counts here: "MHz" gives 6, but "mHz" gives nothing because "m" is not among the
    // prefixes.
    static constexpr std::array<std::pair<std::string_view, int>, 5> prefixes = {
        {{"", 0}, {"k", 3}, {"K", 3}, {"M", 6}, {"G", 9}}};
    static constexpr std::array<std::string_view, 6> symbols = {"Hz", "Sa/s", "S/s", "sps", "Sps", "samples/s"};
    unit = unbracketed(unit);
    for (const auto& [prefix, exponent] : prefixes) {
        if (unit.substr(0, prefix.size()) != prefix) continue;
        if (std::find(symbols.begin(), symbols.end(), unit.substr(prefix.size())) != symbols.end()) return exponent;
    }
    return std::nullopt;
}

// A number and its unit in one text ("1 MHz", "5e-10", "2,5 ns"), the unit
// (when any) in `unit` or in the text after the number; in seconds (or
// samples per second for a rate).
std::optional<double> quantityOf(std::string_view text, std::string_view unit, Key key, char decimal) {
    text = trimmed(text);
    // from_chars takes no leading plus sign, so it is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const fast_float::parse_options format(fast_float::chars_format::general, decimal);
    const auto [after, error] = fast_float::from_chars_advanced(text.data(), text.data() + text.size(), value, format);
    // The parser also accepts "inf" and "nan"; these are refused along with text that is no
    // number.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    const std::string_view rest = trimmed(text.substr(static_cast<std::size_t>(after - text.data())));
    // A unit written after the number overrides the one passed in: "2,5 ns" with a decimal comma
    // leaves "ns" and gives 2.5e-9.
    if (!rest.empty()) unit = rest;
    unit = trimmed(unit);
    if (unit.empty()) return value;
    const std::optional<int> exponent = key == Key::Rate ? perSecondExponent(unit) : secondsExponent(unit);
    // An unknown unit voids the whole quantity instead of being ignored, so "5 V" is never taken
    // as 5 seconds.
    if (!exponent) return std::nullopt;
    return scaled(value, *exponent);
}

// Takes `key`'s value, when it is one and the first of its kind.
void take(Key key, std::string_view value, std::string_view unit, char decimal, std::string statement,
          StatedTimeBase& stated) {
    if (key == Key::None) return;
    const std::optional<double> quantity = quantityOf(value, unit, key, decimal);
    if (!quantity) return;
    if (key == Key::Start) {
        if (stated.startStatement.empty()) {
            stated.start = *quantity;
            stated.startStatement = std::move(statement);
        }
        return;
    }
    // Interval and rate share one slot. Zero and negative values are passed over without filling
    // it, so a later line can still do so, and the division below never sees a zero rate.
    if (stated.interval > 0 || !(*quantity > 0)) return;
    stated.interval = key == Key::Rate ? 1.0 / *quantity : *quantity;
    stated.statement = statement;
}

bool isSampleColumn(const Layout& layout, std::size_t c) {
    // The binary search needs sampleColumns in ascending order.
    return std::binary_search(layout.sampleColumns.begin(), layout.sampleColumns.end(), c);
}

// The unit a column's name gives in brackets at its end: "Time [s]", "t (ms)".
std::string_view unitInName(std::string_view name) {
    name = trimmed(name);
    if (name.empty() || (name.back() != ']' && name.back() != ')')) return {};
    // The result keeps its brackets, "[s]" for "Time [s]", because namedTime uses its length to
    // cut the unit off the name.
    const std::size_t open = name.find_last_of(name.back() == ']' ? '[' : '(');
    return open == std::string_view::npos ? std::string_view() : name.substr(open);
}

bool namedTime(std::string_view name) {
    const std::string_view unit = unitInName(name);
    const std::string word = folded(name.substr(0, name.size() - unit.size()));
    return word == "time" || word == "t";
}

// 0, 1, 2, ... (from any whole number, step 1).
bool isSequence(const ResultArray<double>& column) {
    for (std::size_t k = 0; k < column.size(); ++k) {
        pollEveryBlock(k);
        // The comparison is exact: 5, 6, 7 passes and 0, 1, 3 fails at the third value. A NaN
        // fails too, as it equals nothing.
        if (column[k] != column[0] + static_cast<double>(k)) return false;
    }
    // A single value is no sequence, and neither is 0.5, 1.5, 2.5, which steps by one from a
    // fraction.
    return column.size() > 1 && column[0] == std::floor(column[0]);
}

bool stepsBy(const ResultArray<double>& column, double interval) {
    // Only the first step is compared, within a millionth of the interval. The interval must be
    // positive, which settleTimeBase checks before calling.
    return column.size() > 1 && std::abs((column[1] - column[0]) - interval) <= 1e-6 * interval;
}

}  // namespace

void readCommentLine(std::string_view line, char decimal, StatedTimeBase& stated) {
    line = trimmed(line);
    while (!line.empty() && (line.front() == '#' || line.front() == ';')) line.remove_prefix(1);
    // Trimmed again because removing the comment mark leaves a blank in front, and the line is
    // kept as the statement. "; Samplerate: 1 MHz" is kept as "Samplerate: 1 MHz" and gives an
    // interval of 1e-6.
    line = trimmed(line);
    const std::size_t mark = line.find_first_of(":=");
    if (mark == std::string_view::npos) return;
    take(keyOf(line.substr(0, mark)), line.substr(mark + 1), {}, decimal, std::string(line), stated);
}

void readHeadLines(const std::vector<HeadLine>& head, const Layout& layout, char decimal, StatedTimeBase& stated) {
    for (std::size_t i = 0; i < head.size(); ++i) {
        const std::vector<std::string>& cells = head[i].cells;
        const std::vector<char>& numbers = head[i].numbers;
        // Settings lines whole; in the rows of samples, the settings columns beside them.
        const bool settings = i < layout.firstRow;
        // A settings line offers every cell; a row of samples only those outside the sample
        // columns, so measured values are not taken for settings.
        const auto open = [&](std::size_t c) { return c < cells.size() && (settings || !isSampleColumn(layout, c)); };
        for (std::size_t c = 0; c + 1 < cells.size(); ++c) {
            // A key must be text, and `numbers` has to run parallel to `cells`. The window moves
            // one cell at a time, so several pairs can share a line: in "Sample
            // Interval,1e-09,Start,0", "Start" is no time unit, so the interval is read without it
            // and "Start" is then tried as a key.
            if (!open(c) || !open(c + 1) || numbers[c] != 0) continue;
            const Key key = keyOf(cells[c]);
            const std::string unit = open(c + 2) && numbers[c + 2] == 0 ? cells[c + 2] : std::string();
            // A unit cell after the value only when the value reads with it.
            if (!unit.empty() && quantityOf(cells[c + 1], unit, key, decimal))
                take(key, cells[c + 1], unit, decimal, cells[c] + ": " + cells[c + 1] + " " + unit, stated);
            else
                take(key, cells[c + 1], {}, decimal, cells[c] + ": " + cells[c + 1], stated);
        }
        // Keys over their values: a line without numbers over a settings line.
        if (i + 1 < layout.firstRow && std::count(numbers.begin(), numbers.end(), 1) == 0) {
            const std::vector<std::string>& under = head[i + 1].cells;
            for (std::size_t c = 0; c < std::min(cells.size(), under.size()); ++c)
                take(keyOf(cells[c]), under[c], {}, decimal, cells[c] + ": " + under[c], stated);
        }
    }
}

void settleTimeBase(const StatedTimeBase& stated, bool rawValues, ColumnsFile& file) {
    TimeBase& base = file.timeBase;
    base.interval = stated.interval;
    base.start = stated.start;
    base.statement = stated.statement;
    // The start's words are added only beside a stated interval; the start itself is copied either
    // way.
    if (stated.interval > 0 && !stated.startStatement.empty()) base.statement += ", " + stated.startStatement;
    // A lone column is left as data; the stated interval and start have already been copied.
    if (file.columns.size() < 2) return;
    ResultArray<double>& column = file.columns[0];
    const std::string_view unit = !file.units[0].empty() ? std::string_view(file.units[0]) : unitInName(file.names[0]);
    const std::optional<int> exponent = secondsExponent(unit);
    // A column with a time unit is never treated as a sequence, and counting numbers become time
    // only when an interval is known to scale them.
    const bool sequence = !exponent && stated.interval > 0 && isSequence(column);
    if (!exponent && !namedTime(file.names[0]) && !sequence && !(stated.interval > 0 && stepsBy(column, stated.interval)))
        return;
    base.column = 0;
    // Copied before units[0] is overwritten below, because `unit` may be a view into that very
    // string.
    base.columnUnit = std::string(unbracketed(unit));
    base.fromSequence = sequence;
    // A column recognised only by its name or its step has no known unit, so its values stay as
    // they are.
    if (rawValues || (!exponent && !sequence)) return;
    file.units[0] = "s";
    // Already in seconds. For a sequence the exponent is empty, which does not equal 0, so the
    // loop still runs.
    if (exponent == 0) return;
    // Kept aside because the loop overwrites column[0] in its first pass.
    const double first = column[0];
    for (std::size_t k = 0; k < column.size(); ++k) {
        pollEveryBlock(k);
        // The first sample lands on the start whatever number the sequence begins with: 5, 6, 7
        // with start 0 and interval 0.5 becomes 0, 0.5, 1.
        column[k] = sequence ? stated.start + (column[k] - first) * stated.interval : scaled(column[k], *exponent);
    }
}

}  // namespace quillet::columns
