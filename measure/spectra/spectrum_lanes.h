// Eigen's FFT of real segments whose length is a power of two, run on two
// segments at once, one in each lane of vector arithmetic. Each lane does
// the very operations Eigen's FFT does on its segment, in the same order
// (its half-length complex transform in radix-4 and radix-2 butterflies,
// then the recombination into the half spectrum), so the bins are Eigen's
// bit for bit; what is saved is Eigen's work per call and element.
#pragma once

#include <complex>
#include <vector>

namespace quillet {

class SegmentLanes {
public:
    static constexpr int kLanes = 2;
    typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));
    struct LaneComplex {
        Lanes re, im;
    };

    // Whether the segments of length n are taken: a power of two from 4.
    static bool takes(int n);
    explicit SegmentLanes(int n);

    // The kLanes segments of n samples at starts[0 ..] are windowed, as
    // (v - mean) * window with mean the segment's mean when removeMean and
    // 0 else, and the powers |X(k)|^2 of their bins 0 .. n / 2 are added to
    // sums, one segment after the other.
    void add(const double* const* starts, const double* window, bool removeMean, double* sums);

private:
    int n_;
    std::vector<int> radices_, remainders_;
    std::vector<std::complex<double>> twiddles_, realTwiddles_;
    std::vector<int> leafOrder_;  // the complex input each position of the last pass starts from
    std::vector<LaneComplex> work_;
};

}  // namespace quillet
