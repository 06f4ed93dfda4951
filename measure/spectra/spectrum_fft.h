// The DFT of real sequences of lengths whose prime factors are large, by
// Bluestein's chirp z-transform: X(k) = conj(b(k)) sum_j x(j) conj(b(j))
// b(k - j) with b(m) = exp(i pi m^2 / n), a convolution run by a complex FFT
// of a length 2^a 3^b. That FFT leaves its bins in digit-reversed order and
// its inverse takes them so: a convolution needs neither reordering.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace quillet {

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

// The complex FFT of one length m = 2^a 3^b, in place, in radix-4, 2 and 3
// passes of decimation in frequency, depth first so that the sub-transforms
// run in the cache.
class ConvolutionFft {
public:
    // The length 2^a 3^b of at least n (n >= 1) that transforms fastest.
    static size_t lengthAtLeast(size_t n);

    explicit ConvolutionFft(size_t m);
    size_t length() const { return m_; }
    size_t bytes() const;

    // X(k) = sum_j x(j) exp(-2 pi i j k / m), left in digit-reversed order.
    void forward(std::complex<double>* x) const;
    // m times the inverse of forward: from digit-reversed bins to the sequence.
    void inverseTimesLength(std::complex<double>* x) const;

private:
    struct Pass {
        int radix;
        size_t span;                                // the sub-transforms' length after this pass
        std::vector<std::complex<double>> twiddles;  // w^(j p) at (p - 1) span + j, j < span
    };
    void forwardFrom(std::complex<double>* x, size_t pass) const;
    void inverseFrom(std::complex<double>* x, size_t pass) const;
    size_t m_;
    std::vector<Pass> passes_;
};

// Bins 0 .. outputs - 1 of the DFT of length n, of one real sequence x or of
// the complex sequence x + i y, by the chirp; the convolution's length is a
// 2^a 3^b of at least n + outputs - 1.
class ChirpDft {
public:
    ChirpDft(size_t n, size_t outputs);
    size_t length() const { return chirp_.size(); }
    size_t outputs() const { return outputs_; }
    size_t bytes() const;

    // The bins of x, or of x + i y when y is given, in X (outputs of them).
    void operator()(const double* x, const double* y, std::complex<double>* X);

private:
    size_t outputs_;
    ConvolutionFft fft_;
    std::vector<std::complex<double>> chirp_;           // b(j), j < n
    ComplexBuffer kernelSpectrum_;  // the FFT of b(k - j), over m
    ComplexBuffer work_;
};

}  // namespace quillet
