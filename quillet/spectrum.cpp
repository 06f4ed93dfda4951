#include "quillet/spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include <unsupported/Eigen/FFT>

#include "quillet/call.h"
#include "quillet/options.h"

namespace quillet {
namespace {

constexpr double pi = 3.141592653589793;

// A whole-number option from lo to hi.
int wholeOption(const char* key, double value, double lo, double hi, const std::string& range) {
    if (std::isnan(value)) throw OptionError(key, "be a number, not NaN");
    if (std::floor(value) != value) throw OptionError(key, "be a whole number, not " + numberText(value));
    if (value < lo || value > hi) throw OptionError(key, "be " + range + ", not " + numberText(value));
    return static_cast<int>(value);
}

void checkRate(double fs) {
    if (!(fs > 0.0) || !std::isfinite(fs)) throw OptionError("fs", "be a positive finite number, not " + numberText(fs));
}

void checkRecord(Samples x, double fs) {
    checkRate(fs);
    requireSamples("x", x.size);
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

double noiseBandwidthOf(const WindowSums& sums, double fs) { return fs * sums.squares / (sums.values * sums.values); }

// The sum of the prime factors of n above 5, with their multiplicity: what
// Eigen's general butterflies cost per element, against about 5 for each
// factor 2 to 5.
int generalButterflyCost(int n) {
    int cost = 0;
    for (int p = 2; p <= n / p; ++p)
        for (; n % p == 0; n /= p)
            if (p > 5) cost += p;
    return n > 5 ? cost + n : cost;
}

// Bins 0 .. n / 2 of the DFT of real segments of length n. Eigen's FFT runs
// the transform of the segment's length; its butterflies for a prime factor
// above 5 cost that factor per element, so a length with large ones (a prime
// length makes the transform quadratic) is transformed by
// Bluestein's chirp: X(k) = conj(b(k)) sum_j x(j) conj(b(j)) b(k - j) with
// b(m) = exp(i pi m^2 / n), the convolution by Eigen's FFT of a power-of-two
// length.
class HalfSpectrumTransform {
public:
    explicit HalfSpectrumTransform(int n) : n_(n) {
        fft_.SetFlag(Eigen::FFT<double>::HalfSpectrum);
        const int transformed = n % 4 == 0 ? n / 2 : n;  // the complex length Eigen runs
        if (n < 2 || generalButterflyCost(transformed) <= kLargestDirectCost) return;
        size_t m = 1;
        while (m < 2 * static_cast<size_t>(n) - 1) m *= 2;
        const int64_t twiceN = 2 * static_cast<int64_t>(n);
        chirp_.resize(static_cast<size_t>(n));
        for (int64_t j = 0; j < n; ++j) {
            // pi j^2 / n with j^2 reduced modulo 2n: the angle stays below 2 pi.
            const double angle = pi * static_cast<double>((j * j) % twiceN) / n;
            chirp_[static_cast<size_t>(j)] = std::complex<double>(std::cos(angle), std::sin(angle));
        }
        std::vector<std::complex<double>> kernel(m, 0.0);
        kernel[0] = chirp_[0];
        for (size_t j = 1; j < static_cast<size_t>(n); ++j) kernel[j] = kernel[m - j] = chirp_[j];
        kernelSpectrum_.resize(m);
        fft_.fwd(kernelSpectrum_.data(), kernel.data(), static_cast<int>(m));
        work_.resize(m);
        product_.resize(m);
    }

    int length() const { return n_; }
    bool usesChirp() const { return !chirp_.empty(); }

    void operator()(const double* segment, std::complex<double>* X) {
        if (n_ == 1) {
            X[0] = segment[0];  // the FFT of one sample is the sample; the FFT object does not take n = 1
        } else if (chirp_.empty()) {
            fft_.fwd(X, segment, n_);
        } else {
            const size_t m = work_.size();
            for (size_t j = 0; j < chirp_.size(); ++j) work_[j] = segment[j] * std::conj(chirp_[j]);
            std::fill(work_.begin() + static_cast<std::ptrdiff_t>(chirp_.size()), work_.end(), 0.0);
            fft_.fwd(product_.data(), work_.data(), static_cast<int>(m));
            for (size_t k = 0; k < m; ++k) product_[k] *= kernelSpectrum_[k];
            fft_.inv(work_.data(), product_.data(), static_cast<int>(m));  // scaled by 1 / m
            for (size_t k = 0; k <= static_cast<size_t>(n_ / 2); ++k) X[k] = std::conj(chirp_[k]) * work_[k];
        }
    }

private:
    // Lengths of no larger cost are left to Eigen: the chirp's three
    // transforms of at least twice the length cost about as much as one of
    // a length with a prime factor of 300.
    static constexpr int kLargestDirectCost = 300;
    int n_;
    Eigen::FFT<double> fft_;
    std::vector<std::complex<double>> chirp_, kernelSpectrum_, work_, product_;
};

// The transform for segments of length n. The last direct one built on this
// thread is kept for the next spectrum of that length: building Eigen's plan
// (its twiddle factors) costs about as much as running it, and records of
// one length are the common case (SciPy's FFT keeps its plans as well). A
// chirp transform, several times the record's size, is not kept.
class TransformOfLength {
public:
    explicit TransformOfLength(int n) {
        thread_local std::unique_ptr<HalfSpectrumTransform> kept;
        if (kept && kept->length() == n) {
            transform_ = kept.get();
            return;
        }
        kept.reset();
        own_ = std::make_unique<HalfSpectrumTransform>(n);
        transform_ = own_.get();
        if (!own_->usesChirp()) kept = std::move(own_);
    }
    HalfSpectrumTransform& operator*() const { return *transform_; }

private:
    std::unique_ptr<HalfSpectrumTransform> own_;
    HalfSpectrumTransform* transform_ = nullptr;
};

}  // namespace

double noiseBandwidth(const std::string& window, double n, double fs, double beta) {
    const int length = wholeOption("n", n, 1.0, 2147483647.0, "from 1 to 2147483647");
    checkRate(fs);
    return noiseBandwidthOf(windowSums(spectrumWindow(window, length, beta)), fs);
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
    std::vector<double> w = spectrumWindow(options.window, n, options.beta);
    const WindowSums sums = windowSums(w);
    const double windowSum = sums.values;
    const double windowSquares = sums.squares;

    const size_t bins = static_cast<size_t>(n / 2 + 1);
    const size_t step = static_cast<size_t>(n - overlap);
    const size_t segments = (x.size - static_cast<size_t>(overlap)) / step;
    Spectrum out{std::vector<double>(bins), std::vector<double>(bins, 0.0), std::vector<double>(bins),
                 noiseBandwidthOf(sums, fs), static_cast<int>(segments)};
    // The sums of squares of the segments' transforms, bin by bin, in pxx.
    double* sumOfSquares = out.pxx.data();
    // One segment is windowed in the window's own storage.
    std::vector<double> segment = segments == 1 ? std::move(w) : std::vector<double>(static_cast<size_t>(n));
    const std::vector<double>& window = segments == 1 ? segment : w;
    std::vector<std::complex<double>> X(bins);
    const TransformOfLength transformOfLength(n);
    HalfSpectrumTransform& transform = *transformOfLength;
    const bool removeMean = options.detrend == "constant";
    for (size_t s = 0; s < segments; ++s) {
        throwIfInterrupted("spectrum");
        const double* v = x.data + s * step;
        double mean = 0.0;
        if (removeMean) {
            for (int i = 0; i < n; ++i) mean += v[i];
            mean /= n;
        }
        for (int i = 0; i < n; ++i) segment[static_cast<size_t>(i)] = (v[i] - mean) * window[static_cast<size_t>(i)];
        transform(segment.data(), X.data());
        for (size_t k = 0; k < bins; ++k) sumOfSquares[k] += std::norm(X[k]);
    }

    const double densityScale = 1.0 / (fs * windowSquares) / static_cast<double>(segments);
    const double powerScale = 1.0 / (windowSum * windowSum) / static_cast<double>(segments);
    // Every bin but 0 and, for an even length, the last (fs / 2) holds the
    // power of its negative-frequency twin as well.
    const size_t lastDoubled = n % 2 == 0 ? bins - 1 : bins;
    const double binWidth = 1.0 / (n * (1.0 / fs));
    for (size_t k = 0; k < bins; ++k) {
        const double twice = k > 0 && k < lastDoubled ? 2.0 : 1.0;
        out.f[k] = static_cast<double>(k) * binWidth;
        const double squares = sumOfSquares[k];
        out.pxx[k] = squares * densityScale * twice;
        out.power[k] = squares * powerScale * twice;
    }
    return out;
}

}  // namespace quillet
