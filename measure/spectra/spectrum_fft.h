// DFTs of lengths Eigen's FFT transforms slowly (those with a prime factor
// above 5). A length whose prime factors are at most kLargestDirectRadix
// runs a mixed-radix FFT whose odd factors above 3 sum their butterflies
// directly; a length with a larger one runs Bluestein's chirp z-transform:
// X(k) = conj(b(k)) sum_j x(j) conj(b(j)) b(k - j) with b(m) =
// exp(i pi m^2 / n), a convolution run by that FFT over a length 2^a 3^b,
// which leaves its bins in digit-reversed order and whose inverse takes them
// so: a convolution needs neither reordering. A real sequence of even length
// is transformed as the complex sequence of half its length made of its even
// and odd samples.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillet {

// The largest prime factor the mixed-radix FFT sums directly: its pass for
// a factor p costs about p / 8 times a radix-4 pass per value; at 293 it
// runs in about the chirp's time and in a third of its memory.
constexpr int kLargestDirectRadix = 300;

// Complex values left unset until written, in large pages where the system
// gives them: a convolution's buffers are written whole before they are read.
class ComplexBuffer {
public:
    explicit ComplexBuffer(size_t size);
    std::complex<double>* data() { return reinterpret_cast<std::complex<double>*>(values_.get()); }
    const std::complex<double>* data() const { return reinterpret_cast<const std::complex<double>*>(values_.get()); }

private:
    std::unique_ptr<double[]> values_;
};

// The complex FFT of one length m whose prime factors are at most
// kLargestDirectRadix, in place, in radix-4, 2, 3 and odd passes of
// decimation in frequency, depth first so that the sub-transforms run in the
// cache.
class ConvolutionFft {
public:
    // The length 2^a 3^b of at least n (n >= 1) that transforms fastest.
    static size_t lengthAtLeast(size_t n);

    // Throws std::invalid_argument unless mixedRadixTakes(m).
    explicit ConvolutionFft(size_t m);
    size_t length() const { return m_; }
    size_t bytes() const;

    // X(k) = sum_j x(j) exp(-2 pi i j k / m), left in digit-reversed order.
    void forward(std::complex<double>* x) const;
    // m times the inverse of forward: from digit-reversed bins to the
    // sequence; for lengths 2^a 3^b only (the chirp's).
    void inverseTimesLength(std::complex<double>* x) const;
    // Where forward leaves bins 0 .. outputs - 1.
    std::vector<uint32_t> binPositions(size_t outputs) const;

    struct Pass {
        int radix;
        size_t span;                                 // the sub-transforms' length after this pass
        std::vector<std::complex<double>> twiddles;  // w^(j p) at (p - 1) span + j, j < span
        // For a radix p above 4: cos and -sin of 2 pi q k / p, q and k from
        // 1 to p / 2, at k - 1 of row q - 1 (rows padded to whole groups of
        // the vector arithmetic that sums them).
        std::vector<double> cosines, sines;
    };

private:
    void forwardFrom(std::complex<double>* x, size_t pass) const;
    void inverseFrom(std::complex<double>* x, size_t pass) const;
    size_t m_;
    std::vector<Pass> passes_;
};

// Bins 0 .. outputs - 1 of the DFT of length n of one real sequence or of
// the complex sequence x + i y.
class SequenceDft {
public:
    virtual ~SequenceDft() = default;
    virtual size_t outputs() const = 0;
    virtual size_t bytes() const = 0;
    // The bins of x(j stride), or of x(j stride) + i y(j stride) when y is
    // given, j < n, in X (outputs of them).
    virtual void operator()(const double* x, const double* y, size_t stride, std::complex<double>* X) = 0;
};

// By the chirp; the convolution's length is a 2^a 3^b of at least
// n + outputs - 1.
class ChirpDft : public SequenceDft {
public:
    ChirpDft(size_t n, size_t outputs);
    size_t outputs() const override { return outputs_; }
    size_t bytes() const override;
    void operator()(const double* x, const double* y, size_t stride, std::complex<double>* X) override;

private:
    size_t outputs_;
    ConvolutionFft fft_;
    std::vector<std::complex<double>> chirp_;  // b(j), j < n
    ComplexBuffer kernelSpectrum_;              // the FFT of b(k - j), over m
    ComplexBuffer work_;
};

// By the mixed-radix FFT of length n itself.
class MixedRadixDft : public SequenceDft {
public:
    // Throws std::invalid_argument unless mixedRadixTakes(n) and outputs <= n.
    MixedRadixDft(size_t n, size_t outputs);
    size_t outputs() const override { return positions_.size(); }
    size_t bytes() const override;
    void operator()(const double* x, const double* y, size_t stride, std::complex<double>* X) override;

private:
    ConvolutionFft fft_;
    std::vector<uint32_t> positions_;  // of the bins in forward's order
    ComplexBuffer work_;
};

// Whether n >= 1 has no prime factor above limit (the search for factors
// stops at the limit).
bool primeFactorsAtMost(size_t n, size_t limit);

// Whether the mixed-radix FFT takes length n.
bool mixedRadixTakes(size_t n);

// Bins 0 .. n / 2 of the DFT of a real sequence of even length n, from the
// DFT of length n / 2 (all its bins) of its even samples + i its odd ones.
class HalfLengthRealDft {
public:
    HalfLengthRealDft(size_t n, std::unique_ptr<SequenceDft> half);
    size_t bytes() const;
    void operator()(const double* x, std::complex<double>* X);  // n / 2 + 1 bins in X

private:
    size_t half_;
    std::unique_ptr<SequenceDft> dft_;
    std::vector<std::complex<double>> turns_;  // exp(-2 pi i k / n), k <= n / 4
};

}  // namespace quillet
