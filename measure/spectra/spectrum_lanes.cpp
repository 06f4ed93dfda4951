/*
 * Adds the power spectra of two equally long segments to running sums, both at once. The
 * constructor takes the stage plan and twiddles from Eigen and works out the order in which inputs
 * must be loaded. Then add loads windowed sample pairs in that order, runs the stages in place,
 * unpacks the half-length transform into real-input bins and accumulates their powers. Each add
 * overwrites the member work_, so one object cannot serve two calls at the same time.
 */
#include "measure/spectra/spectrum_lanes.h"

#include <cmath>

#include <unsupported/Eigen/FFT>

namespace quillet {
namespace {

using Lanes = SegmentLanes::Lanes;
using LaneComplex = SegmentLanes::LaneComplex;
using Complex = std::complex<double>;

inline LaneComplex operator+(const LaneComplex& a, const LaneComplex& b) { return {a.re + b.re, a.im + b.im}; }
inline LaneComplex operator-(const LaneComplex& a, const LaneComplex& b) { return {a.re - b.re, a.im - b.im}; }
// As std::complex multiplies: (ar wr - ai wi, ar wi + ai wr).
inline LaneComplex operator*(const LaneComplex& a, Complex w) {
    const double wr = w.real(), wi = w.imag();
    return {a.re * wr - a.im * wi, a.re * wi + a.im * wr};
}

// Eigen's butterflies of radix 2 and 4 (forward), a lane each.
void butterflies2(LaneComplex* F, const Complex* tw, size_t fstride, size_t m) {
    for (size_t k = 0; k < m; ++k) {
        // The twiddle table belongs to the whole transform, so a stage steps through it by fstride
        // instead of keeping its own.
        const LaneComplex t = F[m + k] * tw[k * fstride];
        F[m + k] = F[k] - t;
        F[k] = F[k] + t;
    }
}

void butterflies4(LaneComplex* F, const Complex* tw, size_t fstride, size_t m) {
    for (size_t k = 0; k < m; ++k) {
        const LaneComplex s0 = F[k + m] * tw[k * fstride];
        const LaneComplex s1 = F[k + 2 * m] * tw[k * fstride * 2];
        const LaneComplex s2 = F[k + 3 * m] * tw[k * fstride * 3];
        // The difference is taken before F[k] is overwritten with the sum on the next line;
        // swapping the two would corrupt s5.
        const LaneComplex s5 = F[k] - s1;
        F[k] = F[k] + s1;
        const LaneComplex s3 = s0 + s2;
        const LaneComplex d = s0 - s2;
        // This is d times -i, the quarter turn of the forward direction, done by swapping parts
        // without a multiplication.
        const LaneComplex s4{d.im, -d.re};
        F[k + 2 * m] = F[k] - s3;
        F[k] = F[k] + s3;
        F[k + m] = s5 + s4;
        F[k + 3 * m] = s5 - s4;
    }
}

// Eigen's recursion: the sub-transform q of a stage of radix p reads every
// p-th input from input + q * fstride into position + q * m, and the last
// stage's sub-transforms of one value copy it.
void walkLeaves(const std::vector<int>& radices, const std::vector<int>& remainders, size_t stage, int position,
                int input, int fstride, std::vector<int>& order) {
    // For 8 complex values with radices 4, 2 and remainders 2, 1, the order becomes 0, 4, 1, 5, 2,
    // 6, 3, 7.
    const int p = radices[stage], m = remainders[stage];
    for (int q = 0; q < p; ++q) {
        if (m > 1)
            walkLeaves(radices, remainders, stage + 1, position + q * m, input + q * fstride, fstride * p, order);
        else
            order[static_cast<size_t>(position + q)] = input + q * fstride;
    }
}

}  // namespace

// Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
bool SegmentLanes::takes(int n) { return n >= 4 && (n & (n - 1)) == 0; }

SegmentLanes::SegmentLanes(int n) : n_(n) {
    const int ncfft = n / 2;
    Eigen::internal::kiss_cpx_fft<double> plan;  // the plan Eigen's FFT makes for this length
    plan.make_twiddles(ncfft, false);
    plan.factorize(ncfft);
    radices_ = plan.m_stageRadix;
    remainders_ = plan.m_stageRemainder;
    twiddles_ = plan.m_twiddles;
    // As Eigen's real_twiddles.
    const int ncfft2 = n / 4;
    const double pi = std::acos(-1.0);
    realTwiddles_.resize(static_cast<size_t>(ncfft2));
    // Entry k - 1 is -i exp(-2 pi i k / n); bin 0 needs no factor, so k starts at 1. For n = 8 and
    // k = 2 the angle is -pi.
    for (int k = 1; k <= ncfft2; ++k)
        realTwiddles_[static_cast<size_t>(k - 1)] =
            std::exp(Complex(0, -pi * (static_cast<double>(k) / ncfft + 0.5)));
    leafOrder_.resize(static_cast<size_t>(ncfft));
    walkLeaves(radices_, remainders_, 0, 0, 0, 1, leafOrder_);
    work_.resize(static_cast<size_t>(ncfft));
}

void SegmentLanes::add(const double* const* starts, const double* window, bool removeMean, double* sums) {
    const int n = n_;
    // The mean stays zero unless it is to be removed, so the loading loop subtracts it without a
    // branch.
    Lanes mean{};
    if (removeMean) {
        for (int i = 0; i < n; ++i) {
            Lanes v;
            for (int s = 0; s < kLanes; ++s) v[s] = starts[s][i];
            mean += v;
        }
        mean /= static_cast<double>(n);
    }
    const size_t ncfft = static_cast<size_t>(n / 2);
    LaneComplex* F = work_.data();
    for (size_t position = 0; position < ncfft; ++position) {
        // Complex input j is made of samples 2j and 2j + 1, the even one as real part and the odd
        // one as imaginary part.
        const size_t i = 2 * static_cast<size_t>(leafOrder_[position]);
        Lanes re, im;
        for (int s = 0; s < kLanes; ++s) {
            re[s] = starts[s][i];
            im[s] = starts[s][i + 1];
        }
        F[position] = {(re - mean) * window[i], (im - mean) * window[i + 1]};
    }
    // Eigen's stages, the last first: stage s joins fstride blocks of p * m.
    size_t fstride = ncfft;
    // With 8 values and radices 4, 2, the radix-2 stage runs first with fstride 4 on four blocks
    // of 2, then the radix-4 stage with fstride 1 on one block of 8.
    for (size_t stage = radices_.size(); stage-- > 0;) {
        const size_t p = static_cast<size_t>(radices_[stage]), m = static_cast<size_t>(remainders_[stage]);
        fstride /= p;
        for (size_t block = 0; block < ncfft; block += p * m) {
            if (p == 4)
                butterflies4(F + block, twiddles_.data(), fstride, m);
            else
                butterflies2(F + block, twiddles_.data(), fstride, m);
        }
    }
    // Eigen's recombination into the half spectrum, and the powers.
    const auto addPowers = [&](size_t k, const Lanes& re, const Lanes& im) {
        const Lanes power = re * re + im * im;
        // The lanes are added singly, not summed together first, so rounding matches adding one
        // segment after the other.
        for (int s = 0; s < kLanes; ++s) sums[k] += power[s];
    };
    const Lanes zero{};
    // F[0] holds the sum of the even samples and the sum of the odd ones; their sum and difference
    // are the real bins 0 and n / 2.
    const Lanes dc = F[0].re + F[0].im, nyquist = F[0].re - F[0].im;
    const size_t ncfft2 = ncfft / 2;
    std::vector<LaneComplex>& X = work_;  // bins k and ncfft - k are read before either is written
    // At k = ncfft2 both writes hit the same element and the second one stays, as the two agree
    // apart from rounding.
    for (size_t k = 1; k <= ncfft2; ++k) {
        const LaneComplex fpk = X[k];
        const LaneComplex fpnk{X[ncfft - k].re, -X[ncfft - k].im};
        const LaneComplex f1k = fpk + fpnk;
        const LaneComplex f2k = fpk - fpnk;
        const LaneComplex tw = f2k * realTwiddles_[k - 1];
        const LaneComplex sum = f1k + tw, difference = f1k - tw;
        X[k] = {sum.re * 0.5, sum.im * 0.5};
        X[ncfft - k] = {difference.re * 0.5, -difference.im * 0.5};
    }
    addPowers(0, dc, zero);
    for (size_t k = 1; k < ncfft; ++k) addPowers(k, X[k].re, X[k].im);
    // The last index written is n / 2, so sums needs n / 2 + 1 entries.
    addPowers(ncfft, nyquist, zero);
}

}  // namespace quillet
