#include "cli/pulse_input.h"

namespace quillet::cli {

namespace {

// The samples of column x, named as the file numbers and names it.
void takeX(ColumnsFile& file, size_t x, PulseSamples& samples) {
    samples.source = file.source;
    samples.xColumn = "column " + std::to_string(columnNumber(file, x));
    if (!file.names[x].empty()) samples.xColumn += " (" + file.names[x] + ")";
    samples.x = std::move(file.columns[x]);
}

}  // namespace

PulseSamples readPulseSamples(const PulseInputOptions& options) {
    ColumnsFile file = readInput(options.file, options.read);
    PulseSamples samples;
    const bool single = file.columns.size() == 1;
    if (file.sampleRate > 0) {
        const size_t x = !options.x.empty() ? columnOf(file, options.x) : channelColumn(file, options.read);
        if (!options.t.empty())
            samples.t = file.columns[columnOf(file, options.t)];
        else
            samples.sampleInterval = 1.0 / file.sampleRate;
        takeX(file, x, samples);
        return samples;
    }
    const size_t x = !options.x.empty() ? columnOf(file, options.x) : single ? 0 : 1;
    if (!options.t.empty() || !single) samples.t = file.columns[!options.t.empty() ? columnOf(file, options.t) : 0];
    takeX(file, x, samples);
    return samples;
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
