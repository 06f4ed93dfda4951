// The C++ API in a few lines: a convenience function, a generic call by
// entry-point name, and an error with its identifier and arguments.
#include <cmath>
#include <cstdio>
#include <vector>

#include "quillet/quillet.h"

int main() {
    // One period of a sine of 100 samples, with its sample times.
    std::vector<double> t, x;
    for (int i = 0; i < 100; ++i) {
        t.push_back(i * 1e-3);
        x.push_back(std::sin(2 * M_PI * i / 100.0));
    }

    const quillet::LineStats s = quillet::statistics(x, t);
    std::printf("max %.6g at t = %.6g, rms %.6g\n", s.yMax, s.xAtMax, s.rms);

    quillet::PeakOptions options;
    options.minHeight = 0.5;
    const quillet::Peaks peaks = quillet::findPeaks(x, options);
    for (size_t i = 0; i < peaks.values.size(); ++i)
        std::printf("peak %.6g at index %lld\n", peaks.values[i], static_cast<long long>(peaks.indices[i]));

    // Any entry point by name: the inputs after the name, the results wanted.
    const std::vector<quillet::Value> r = quillet::call("Statistics", {t, x}, 2);
    std::printf("yMax %.6g, yMin %.6g\n", quillet::scalarOf(r[0]), quillet::scalarOf(r[1]));

    try {
        quillet::call("Statistics", {t}, 1);
    } catch (const quillet::Error& error) {
        std::printf("%s (%zu arguments): %s\n", error.identifier().c_str(), error.arguments().size(), error.what());
    }
    return 0;
}
