/*
 * Chooses the default time and sample columns of a file and words how its time axis was obtained.
 * The wording is not printed at once: noteReading keeps it in one string shared by the program,
 * and sayTimeBase writes it when the command has succeeded.
 */
#include "cli/time_base.h"

#include <iostream>

#include "cli/csv_table.h"
#include "cli/numbers.h"
#include "quillet/options.h"

namespace quillet::cli {
namespace {

std::string columnText(const ColumnsFile& file, std::size_t k) {
    std::string text = "column " + std::to_string(columnNumber(file, k));
    if (!file.names[k].empty()) text += " (" + file.names[k] + ")";
    return text;
}

}  // namespace

// Without a time column, two columns give 0; the same two with a stated interval give none, since
// the interval already is the time axis.
std::optional<std::size_t> defaultTimeColumn(const ColumnsFile& file) {
    if (file.timeBase.column >= 0) return static_cast<std::size_t>(file.timeBase.column);
    if (file.columns.size() >= 2 && !(file.timeBase.interval > 0)) return 0;
    return std::nullopt;
}

std::size_t defaultSampleColumn(const ColumnsFile& file, std::optional<std::size_t> time) {
    // Column 1 is chosen only if time takes column 0 and a second column exists; a one-column file
    // gives 0 in any case.
    return time == std::size_t{0} && file.columns.size() >= 2 ? 1 : 0;
}

std::string perSample(double interval, const std::string& from) {
    return formatQuantity(interval, "s") + " per sample (from " + from + ")";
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
    // The cases run from special to general: another column than the file's own time column, a
    // sequence number scaled by the interval, no known unit, a unit converted to seconds, and a
    // unit kept.
    if (base.column != static_cast<std::int64_t>(k)) return columnText(file, k) + ", as the file writes it";
    if (base.fromSequence)
        return formatQuantity(base.interval, "s") + " per sample from " + formatQuantity(base.start, "s") + " (from '" +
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

// Replaces an earlier note, so only the last one before sayTimeBase is written.
void noteReading(const std::string& what) { noted = "# " + what + "\n"; }

void sayTimeBase() {
    std::cerr << noted;
    // Cleared so that a second call writes nothing.
    noted.clear();
}

}  // namespace quillet::cli
