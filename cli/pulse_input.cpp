#include "cli/pulse_input.h"

#include <algorithm>

#include "cli/time_base.h"
#include "cli/usage_error.h"

namespace quillet::cli {

namespace {

// The samples of column x, named as the file numbers and names it; moved out
// of the file unless `copy`.
void takeX(ColumnsFile& file, size_t x, PulseSamples& samples, bool copy) {
    samples.source = file.source;
    samples.xColumn = "column " + std::to_string(columnNumber(file, x));
    if (!file.names[x].empty()) samples.xColumn += " (" + file.names[x] + ")";
    samples.units.values = columnUnit(file, x, "x");
    if (!file.names[x].empty()) samples.xName = file.names[x];
    ResultArray<double>& values = valuesOf(file, x);
    samples.x = copy ? values : std::move(values);
}

// The unit of the instants: of the time column, seconds with a sample
// interval, "t" when neither gives one.
std::string abscissaUnit(const ColumnsFile& file, std::optional<size_t> t, double sampleInterval) {
    if (t) return columnUnit(file, *t, "t");
    return sampleInterval > 0 ? "s" : "t";
}

}  // namespace

std::vector<PulseSamples> readPulseChannels(const PulseInputOptions& options, const std::vector<std::string>& xs) {
    // A capture's instants are its time base: no time column is built unless named.
    ReadFlags read = options.read;
    read.impliedTime = true;
    ColumnsFile file = readInput(options.file, read);
    // --dt or --rate that gave a capture its time base gives its time column too.
    const std::optional<double> givenInterval = cli::givenInterval(options.read, file);
    const std::string given = intervalOption(options.read);
    if (givenInterval && !options.t.empty()) throw UsageError(given + ": --x names the column of instants already");
    const bool audio = file.sampleRate > 0;
    const std::optional<size_t> fileTime = audio ? std::nullopt : defaultTimeColumn(file);
    // The interval given wins over the one the file states, not over the instants it writes.
    if (givenInterval && fileTime && !file.timeBase.fromSequence)
        throw UsageError(given + ": the file has a t column already");
    // --x, else --dt or --rate, else the file's time column or stated interval.
    const std::optional<size_t> t = !options.t.empty() ? columnOf(file, options.t)
                                    : givenInterval    ? std::nullopt
                                                       : fileTime;
    PulseSamples time;
    if (t) {
        time.t = valuesOf(file, *t);
        time.timeBase = timeColumnText(file, *t);
    } else if (givenInterval) {
        time.sampleInterval = *givenInterval;
        time.timeBase = perSample(*givenInterval, given);
    } else if (file.timeBase.interval > 0) {
        time.sampleInterval = file.timeBase.interval;
        time.timeBase = perSampleOfFile(file);
    } else {
        time.timeBase = "none: t counts samples (--dt gives the sample interval in seconds)";
    }
    time.units.abscissa = abscissaUnit(file, t, time.sampleInterval);
    if (t && !file.names[t.value_or(0)].empty()) time.tName = file.names[t.value_or(0)];
    std::vector<size_t> columns;
    for (const std::string& x : xs) {
        columns.push_back(!x.empty() ? columnOf(file, x)
                          : audio    ? channelColumn(file, options.read)
                                     : defaultSampleColumn(file, t ? t : fileTime));
        // The time column found by itself may be a channel --y names.
        if (t && !options.t.empty()) refuseSameColumn(file, *t, columns.back());
    }
    std::vector<PulseSamples> channels;
    for (size_t c = 0; c < columns.size(); ++c) {
        channels.push_back(time);
        const bool takenAgain = std::find(columns.begin() + static_cast<std::ptrdiff_t>(c) + 1, columns.end(),
                                          columns[c]) != columns.end();
        takeX(file, columns[c], channels.back(), takenAgain);
    }
    return channels;
}

void holdValues(PulseSamples& samples) {
    const size_t n = samples.x.size();
    ResultArray<double> x(n > 0 ? 2 * n - 1 : 0), t(n > 0 ? 2 * n - 1 : 0);
    for (size_t k = 0, at = 0; k < n; ++k) {
        if (k > 0) {
            t[at] = samples.t[k];
            x[at++] = samples.x[k - 1];
        }
        t[at] = samples.t[k];
        x[at++] = samples.x[k];
    }
    samples.x = std::move(x);
    samples.t = std::move(t);
    samples.held = true;
}

std::string sampleOfFile(const PulseSamples& samples, std::size_t index) {
    // Held samples 2k and 2k + 1 are both row k's value (from 0).
    const std::size_t row = samples.held ? index / 2 : index;
    return samples.source + ": row " + std::to_string(row + 1) + " of " + samples.xColumn;
}

}  // namespace quillet::cli
