#include "quillet/spectrum.h"

#include <cmath>
#include <complex>
#include <string>

#include <unsupported/Eigen/FFT>

#include "quillet/options.h"

namespace quillet {
namespace {

// A whole-number option from lo to hi.
int wholeOption(const char* key, double value, double lo, double hi, const std::string& range) {
    if (std::isnan(value)) throw OptionError(key, "be a number, not NaN");
    if (std::floor(value) != value) throw OptionError(key, "be a whole number, not " + numberText(value));
    if (value < lo || value > hi) throw OptionError(key, "be " + range + ", not " + numberText(value));
    return static_cast<int>(value);
}

void checkRecord(Samples x, double fs) {
    if (!(fs > 0.0) || !std::isfinite(fs)) throw OptionError("fs", "be a positive finite number, not " + numberText(fs));
    if (x.size == 0) throw OptionError("x", "hold at least one sample");
    for (size_t i = 0; i < x.size; ++i)
        if (!std::isfinite(x.data[i]))
            throw OptionError("x", "hold finite samples only (x[" + std::to_string(i) + "] is " + numberText(x.data[i]) +
                                       ")");
}

struct WindowSums {
    double values = 0.0;   // left to right
    double squares = 0.0;  // left to right
};

WindowSums windowSums(const std::vector<double>& w) {
    WindowSums sums;
    for (double value : w) {
        sums.values += value;
        sums.squares += value * value;
    }
    return sums;
}

}  // namespace

double noiseBandwidth(const std::vector<double>& w, double fs) {
    const WindowSums sums = windowSums(w);
    return fs * sums.squares / (sums.values * sums.values);
}

Spectrum spectrum(Samples x, double fs, const SpectrumOptions& options) {
    checkRecord(x, fs);
    if (options.detrend != "constant" && options.detrend != "none")
        throw OptionError("detrend", "be one of constant, none, not '" + options.detrend + "'");
    const double count = static_cast<double>(x.size);
    const int n = options.segmentLength
                      ? wholeOption("segment_length", *options.segmentLength, 1, count,
                                    "from 1 to the number of samples (" + numberText(count) + ")")
                      : static_cast<int>(x.size);
    const int overlap = options.overlap
                            ? wholeOption("overlap", *options.overlap, 0, n - 1.0,
                                          "from 0 to segment_length - 1 (" + numberText(n - 1.0) + ")")
                            : n / 2;
    const std::vector<double> w = spectrumWindow(options.window, n, options.beta);

    const size_t bins = static_cast<size_t>(n / 2 + 1);
    const size_t step = static_cast<size_t>(n - overlap);
    const size_t segments = (x.size - static_cast<size_t>(overlap)) / step;
    std::vector<double> sumOfSquares(bins, 0.0);
    std::vector<double> segment(static_cast<size_t>(n));
    std::vector<std::complex<double>> X(bins);
    Eigen::FFT<double> fft;
    fft.SetFlag(Eigen::FFT<double>::HalfSpectrum);
    for (size_t s = 0; s < segments; ++s) {
        const double* v = x.data + s * step;
        double mean = 0.0;
        if (options.detrend == "constant") {
            for (int i = 0; i < n; ++i) mean += v[i];
            mean /= n;
        }
        for (int i = 0; i < n; ++i) segment[static_cast<size_t>(i)] = (v[i] - mean) * w[static_cast<size_t>(i)];
        if (n == 1)
            X[0] = segment[0];  // the FFT of one sample is the sample; the FFT object does not take n = 1
        else
            fft.fwd(X.data(), segment.data(), n);
        for (size_t k = 0; k < bins; ++k) sumOfSquares[k] += std::norm(X[k]);
    }

    const WindowSums sums = windowSums(w);
    const double windowSum = sums.values;
    const double windowSquares = sums.squares;
    const double densityScale = 1.0 / (fs * windowSquares) / static_cast<double>(segments);
    const double powerScale = 1.0 / (windowSum * windowSum) / static_cast<double>(segments);
    Spectrum out{std::vector<double>(bins), std::vector<double>(bins), std::vector<double>(bins),
                 noiseBandwidth(w, fs), static_cast<int>(segments)};
    // Every bin but 0 and, for an even length, the last (fs / 2) holds the
    // power of its negative-frequency twin as well.
    const size_t lastDoubled = n % 2 == 0 ? bins - 1 : bins;
    const double binWidth = 1.0 / (n * (1.0 / fs));
    for (size_t k = 0; k < bins; ++k) {
        const double twice = k > 0 && k < lastDoubled ? 2.0 : 1.0;
        out.f[k] = static_cast<double>(k) * binWidth;
        out.pxx[k] = sumOfSquares[k] * densityScale * twice;
        out.power[k] = sumOfSquares[k] * powerScale * twice;
    }
    return out;
}

}  // namespace quillet
