#include "cli/time_base.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "cli/csv_table.h"
#include "quillet/options.h"

namespace quillet::cli {
namespace {

// Seconds with a prefix, six significant digits: "1 µs", "500 ps" (zero,
// and what is below a picosecond, in s).
std::string secondsText(double seconds) {
    static constexpr std::array<std::pair<double, const char*>, 5> prefixes = {
        {{1, "s"}, {1e-3, "ms"}, {1e-6, "\xC2\xB5s"}, {1e-9, "ns"}, {1e-12, "ps"}}};
    double scale = 1;
    const char* unit = "s";
    for (const auto& [size, symbol] : prefixes)
        if (std::abs(seconds) >= size) {
            scale = size;
            unit = symbol;
            break;
        }
    char text[40];
    std::snprintf(text, sizeof text, "%.6g %s", seconds / scale, unit);
    return text;
}

std::string columnText(const ColumnsFile& file, std::size_t k) {
    std::string text = "column " + std::to_string(columnNumber(file, k));
    if (!file.names[k].empty()) text += " (" + file.names[k] + ")";
    return text;
}

}  // namespace

std::optional<std::size_t> defaultTimeColumn(const ColumnsFile& file) {
    if (file.timeBase.column >= 0) return static_cast<std::size_t>(file.timeBase.column);
    if (file.columns.size() >= 2 && !(file.timeBase.interval > 0)) return 0;
    return std::nullopt;
}

std::size_t defaultSampleColumn(const ColumnsFile& file, std::optional<std::size_t> time) {
    return time == std::size_t{0} && file.columns.size() >= 2 ? 1 : 0;
}

std::string perSample(double interval, const std::string& from) {
    return secondsText(interval) + " per sample (from " + from + ")";
}

std::string perSampleOfFile(const ColumnsFile& file) {
    const TimeBase& base = file.timeBase;
    // A capture's statement is a phrase of its own ("the session's samplerate 1 MHz", "--rate").
    if (file.sampleRate > 0 && !base.statement.empty()) return perSample(base.interval, base.statement);
    if (file.sampleRate > 0)
        return perSample(base.interval, "the audio file's rate, " + numberText(file.sampleRate) + " Hz");
    return perSample(base.interval, "'" + base.statement + "'");
}

std::string timeColumnText(const ColumnsFile& file, std::size_t k) {
    const TimeBase& base = file.timeBase;
    if (base.column != static_cast<std::int64_t>(k)) return columnText(file, k) + ", as the file writes it";
    if (base.fromSequence)
        return secondsText(base.interval) + " per sample from " + secondsText(base.start) + " (from '" +
               base.statement + "'), " + columnText(file, k) + " read as its sequence";
    if (base.columnUnit.empty()) return columnText(file, k) + ", as the file writes it";
    if (file.units[k] == "s" && base.columnUnit != "s")
        return columnText(file, k) + ", read in seconds from " + base.columnUnit;
    return columnText(file, k) + ", in " + file.units[k];
}

namespace {
std::string noted;
}  // namespace

void noteTimeBase(const std::string& what) { noteReading("time base: " + what); }

void noteReading(const std::string& what) { noted = "# " + what + "\n"; }

void sayTimeBase() {
    std::cerr << noted;
    noted.clear();
}

}  // namespace quillet::cli
