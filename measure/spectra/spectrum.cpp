#include "quillet/spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unsupported/Eigen/FFT>

#include "quillet/error.h"
#include "quillet/options.h"
#include "measure/spectra/kept_transform.h"
#include "measure/spectra/spectrum_average.h"
#include "measure/spectra/spectrum_fft.h"
#include "measure/spectra/spectrum_lanes.h"
#include "measure/spectra/spectrum_window.h"

namespace quillet {
namespace {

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

// Not inlined, a loop for each sum: inside spectrum() the compiler kept the
// sums in memory, and alone it paired the two of one loop in a vector that
// it kept there; every step waited for the last one's store.
__attribute__((noinline)) WindowSums windowSums(const std::vector<double>& w) {
    double values = 0.0, squares = 0.0;
    for (double value : w) values += value;
    for (double value : w) squares += value * value;
    return {values, squares};
}

double noiseBandwidthOf(const WindowSums& sums, double fs) { return fs * sums.squares / (sums.values * sums.values); }

// A window with its sums, kept with the transform of its length.
struct KeptWindow {
    std::string name;
    double beta;
    std::vector<double> values;
    WindowSums sums;
};

// Whether Eigen's FFT transforms length n fast: its butterflies of radix 2
// to 5 do; for a larger factor they cost that factor per element.
bool eigenTakes(int n) { return primeFactorsAtMost(static_cast<size_t>(n), 5); }

// The DFT of length n (with all bins when several) by the mixed-radix FFT
// or, for a prime factor it does not take, the chirp.
std::unique_ptr<SequenceDft> sequenceDft(size_t n, size_t outputs) {
    if (mixedRadixTakes(n)) return std::make_unique<MixedRadixDft>(n, outputs);
    return std::make_unique<ChirpDft>(n, outputs);
}

// The powers |X(k)|^2 of bins 0 .. n / 2 of the DFT of real segments of
// length n, added to sums. Eigen's FFT runs the lengths whose prime factors
// are at most 5 (spectrum_fft.h runs the others). One segment of
// an even length is transformed as a complex sequence of half its length;
// several are taken two at once, as the real and imaginary parts of one
// sequence, and Eigen's FFT of a power of two runs two at once
// (spectrum_lanes.h).
class SegmentPowers {
public:
    SegmentPowers(int n, bool severalSegments)
        : n_(n), bins_(static_cast<size_t>(n / 2 + 1)), severalSegments_(severalSegments) {
        const size_t length = static_cast<size_t>(n);
        if (n == 1 || eigenTakes(n)) {
            fft_.SetFlag(Eigen::FFT<double>::HalfSpectrum);
            X_.resize(bins_);
            if (severalSegments && SegmentLanes::takes(n)) lanes_.emplace(n);
        } else if (severalSegments) {
            paired_ = sequenceDft(length, length);
            X_.resize(length);
        } else if (n % 2 == 0) {
            real_.emplace(length, sequenceDft(length / 2, length / 2));
            X_.resize(bins_);
        } else {
            single_ = sequenceDft(length, bins_);
            X_.resize(bins_);
        }
    }

    int length() const { return n_; }
    bool severalSegments() const { return severalSegments_; }
    // The window `name` of this length and its sums, made again only for
    // another name or shape: a cosine-sum window costs a cosine per four
    // samples and its sums a pass of their own, a fifth of a periodogram's
    // time at 1e5 samples.
    const KeptWindow& window(const std::string& name, double beta) {
        if (!window_ || window_->name != name || window_->beta != beta) {
            window_.reset();
            std::vector<double> values = spectrumWindow(name, n_, beta);
            const WindowSums sums = windowSums(values);
            window_ = KeptWindow{name, beta, std::move(values), sums};
        }
        return *window_;
    }
    bool paired() const { return paired_ != nullptr; }
    SegmentLanes* lanes() { return lanes_ ? &*lanes_ : nullptr; }
    size_t bytes() const {
        const size_t transform = paired_ ? paired_->bytes() : single_ ? single_->bytes() : real_ ? real_->bytes() : 0;
        return transform + X_.size() * sizeof(std::complex<double>);
    }

    void add(const double* segment, double* sums) {
        if (n_ == 1) {
            X_[0] = segment[0];  // the FFT of one sample is the sample; the FFT object does not take n = 1
        } else if (real_) {
            (*real_)(segment, X_.data());
        } else if (single_) {
            (*single_)(segment, nullptr, 1, X_.data());
        } else if (paired_) {
            (*paired_)(segment, nullptr, 1, X_.data());
        } else {
            fft_.fwd(X_.data(), segment, n_);
        }
        for (size_t k = 0; k < bins_; ++k) sums[k] += std::norm(X_[k]);
    }

    // Two segments a and b as one: with Z the DFT of a + i b, |A(k)|^2 +
    // |B(k)|^2 = (|Z(k)|^2 + |Z(n - k)|^2) / 2. Only when paired().
    void addPair(const double* a, const double* b, double* sums) {
        (*paired_)(a, b, 1, X_.data());
        const size_t n = static_cast<size_t>(n_);
        sums[0] += std::norm(X_[0]);
        for (size_t k = 1; k < bins_; ++k) sums[k] += (std::norm(X_[k]) + std::norm(X_[n - k])) * 0.5;
    }

private:
    int n_;
    size_t bins_;
    bool severalSegments_;
    Eigen::FFT<double> fft_;
    std::unique_ptr<SequenceDft> paired_, single_;  // several segments (all bins); one of an odd length
    std::optional<HalfLengthRealDft> real_;         // one segment of an even length
    std::optional<SegmentLanes> lanes_;
    std::vector<std::complex<double>> X_;
    std::optional<KeptWindow> window_;
};

// A chirp transform kept for the next spectrum holds at most this much.
constexpr size_t kLargestKeptChirp = size_t{64} << 20;

// The transform (with its window) last built on this thread.
thread_local std::unique_ptr<SegmentPowers> keptTransform;

// The transform for segments of length n. The last one built on this
// thread is kept for the next spectrum of that length and kind: building
// Eigen's plan (its twiddle factors) or the chirp's costs about as much as
// running it, and records of one length are the common case (SciPy's FFT
// keeps its plans as well). A chirp transform of more than
// kLargestKeptChirp bytes (with its window and bins) is not kept.
class TransformOfLength {
public:
    TransformOfLength(int n, bool severalSegments) {
        std::unique_ptr<SegmentPowers>& kept = keptTransform;
        if (kept && kept->length() == n && kept->severalSegments() == severalSegments) {
            transform_ = kept.get();
            return;
        }
        kept.reset();
        own_ = std::make_unique<SegmentPowers>(n, severalSegments);
        transform_ = own_.get();
        if (own_->bytes() + static_cast<size_t>(n) * sizeof(double) <= kLargestKeptChirp) kept = std::move(own_);
    }
    SegmentPowers& operator*() const { return *transform_; }

private:
    std::unique_ptr<SegmentPowers> own_;
    SegmentPowers* transform_ = nullptr;
};

}  // namespace

void releaseKeptTransform() { keptTransform.reset(); }

double noiseBandwidth(const std::string& window, double n, double fs, double beta) {
    const int length = wholeOption("n", n, 1.0, 2147483647.0, "from 1 to 2147483647");
    checkRate(fs);
    return noiseBandwidthOf(windowSums(spectrumWindow(window, length, beta)), fs);
}

Spectrum spectrum(Samples x, double fs, const SpectrumOptions& options) {
    checkRecord(x, fs);
    requireChoice(option::detrend, options.detrend);
    const SegmentAverage average = segmentAverageOf(options.average);
    if (options.segmentLength) requireOption(option::segmentLength, *options.segmentLength);
    if (options.overlap) requireOption(option::overlap, *options.overlap);
    const double count = static_cast<double>(x.size);
    const int n = options.segmentLength
                      ? wholeOption("segment_length", *options.segmentLength, 1, count,
                                    "from 1 to the number of samples (" + numberText(count) + ")")
                      : static_cast<int>(x.size);
    const int overlap = options.overlap
                            ? wholeOption("overlap", *options.overlap, 0, n - 1.0,
                                          "from 0 to segment_length - 1 (" + numberText(n - 1.0) + ")")
                            : n / 2;
    const size_t bins = static_cast<size_t>(n / 2 + 1);
    const size_t step = static_cast<size_t>(n - overlap);
    const size_t segments = (x.size - static_cast<size_t>(overlap)) / step;
    // Before the transform of another length replaces the one kept.
    checkSpectrumWindow(options.window, options.beta);
    // One segment's periodogram is its own median, maximum and minimum.
    const bool summed = average == SegmentAverage::Mean || segments == 1;
    // Segments combined otherwise are transformed one by one.
    const TransformOfLength transformOfLength(n, summed && segments > 1);
    SegmentPowers& powers = *transformOfLength;
    const KeptWindow& keptWindow = powers.window(options.window, options.beta);
    const std::vector<double>& window = keptWindow.values;
    const WindowSums sums = keptWindow.sums;
    const double windowSum = sums.values;
    const double windowSquares = sums.squares;

    Spectrum out;
    out.f.resize(bins);
    out.pxx.assign(bins, 0.0);
    out.power.resize(bins);
    out.enbw = n * windowSquares / (windowSum * windowSum);
    out.coherentGain = windowSum / n;
    out.rbw = noiseBandwidthOf(sums, fs);
    out.segments = static_cast<int>(segments);
    // The sums of squares of the segments' transforms, bin by bin, in pxx;
    // or, combined otherwise, the bins' medians, maxima or minima of them.
    double* sumOfSquares = out.pxx.data();
    std::vector<double> segment(static_cast<size_t>(n));
    std::vector<double> second(powers.paired() ? static_cast<size_t>(n) : 0);
    const bool removeMean = options.detrend == "constant";
    auto windowSegment = [&](size_t s, double* windowed) {
        const double* v = x.data + s * step;
        double mean = 0.0;
        if (removeMean) {
            for (int i = 0; i < n; ++i) mean += v[i];
            mean /= n;
        }
        for (int i = 0; i < n; ++i) windowed[i] = (v[i] - mean) * window[static_cast<size_t>(i)];
    };
    if (!summed) {
        // Each segment's squares, kept segment after segment.
        std::vector<double> kept(segments * bins, 0.0);
        for (size_t s = 0; s < segments; ++s) {
            throwIfInterrupted("spectrum");
            windowSegment(s, segment.data());
            powers.add(segment.data(), kept.data() + s * bins);
        }
        combineSegments(average, kept, bins, sumOfSquares);
    } else {
        size_t s = 0;
        if (powers.paired())
            for (; s + 1 < segments; s += 2) {
                throwIfInterrupted("spectrum");
                windowSegment(s, segment.data());
                windowSegment(s + 1, second.data());
                powers.addPair(segment.data(), second.data(), sumOfSquares);
            }
        if (SegmentLanes* lanes = powers.lanes())
            for (; s + SegmentLanes::kLanes <= segments; s += SegmentLanes::kLanes) {
                throwIfInterrupted("spectrum");
                const double* starts[SegmentLanes::kLanes];
                for (size_t lane = 0; lane < SegmentLanes::kLanes; ++lane) starts[lane] = x.data + (s + lane) * step;
                lanes->add(starts, window.data(), removeMean, sumOfSquares);
            }
        for (; s < segments; ++s) {
            throwIfInterrupted("spectrum");
            windowSegment(s, segment.data());
            powers.add(segment.data(), sumOfSquares);
        }
    }

    const double averaged = summed ? static_cast<double>(segments) : 1.0;
    const double densityScale = 1.0 / (fs * windowSquares) / averaged;
    const double powerScale = 1.0 / (windowSum * windowSum) / averaged;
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
