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
    std::vector<double> x, t;
    for (size_t k = 0; k < samples.x.size(); ++k) {
        if (k > 0) {
            t.push_back(samples.t[k]);
            x.push_back(samples.x[k - 1]);
        }
        t.push_back(samples.t[k]);
        x.push_back(samples.x[k]);
    }
    samples.x = std::move(x);
    samples.t = std::move(t);
}

}  // namespace quillet::cli
