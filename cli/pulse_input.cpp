#include "cli/pulse_input.h"

namespace quillet::cli {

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
        samples.x = std::move(file.columns[x]);
        return samples;
    }
    const size_t x = !options.x.empty() ? columnOf(file, options.x) : single ? 0 : 1;
    if (!options.t.empty() || !single) samples.t = file.columns[!options.t.empty() ? columnOf(file, options.t) : 0];
    samples.x = std::move(file.columns[x]);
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
}

}  // namespace quillet::cli
