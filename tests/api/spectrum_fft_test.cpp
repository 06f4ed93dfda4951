// The DFTs behind the spectrum's awkward lengths: the lengths their FFT
// takes, and their bins against a long-double DFT where the odd passes make
// their twiddles by long chains of products (sub-transforms longer than the
// stored tables) and where the chirp runs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "measure/spectra/spectrum_fft.h"

namespace quillet {
namespace {

struct FactorCase {
    size_t n, limit;
    bool taken;
};

const FactorCase kFactorCases[] = {
    {1, 5, true},
    {0, 5, false},
    {2 * 3 * 5 * 5 * 64, 5, true},
    {7, 5, false},
    {49, 5, false},
    {5 * 5 * 7, 5, false},
    {293 * 293, 300, true},
    {293 * 4096, 300, true},
    {307, 300, false},
    {293 * 4099, 300, false},
    {307 * 311, 300, false},   // no factor at most the limit at all
    {4099 * 4099, 300, false},
    {2 * 1000003, 300, false},  // a large prime left over
};

TEST(SpectrumFft, PrimeFactorsAtMostALimit) {
    for (const FactorCase& c : kFactorCases)
        EXPECT_EQ(primeFactorsAtMost(c.n, c.limit), c.taken) << c.n << " with factors at most " << c.limit;
}

// Lengths whose odd passes would sum past their arrays, or that have no
// passes to make (0 once looped for ever).
struct RefusedCase {
    const char* what;
    std::function<void()> make;
};

const RefusedCase kRefused[] = {
    {"FFT of length 0", [] { ConvolutionFft fft(0); }},
    {"FFT of a prime above the radices", [] { ConvolutionFft fft(307); }},
    {"FFT with a factor above the radices", [] { ConvolutionFft fft(4 * 3 * 4099); }},
    {"mixed-radix DFT of length 0", [] { MixedRadixDft dft(0, 0); }},
    {"mixed-radix DFT of a prime above the radices", [] { MixedRadixDft dft(2 * 311, 312); }},
    {"mixed-radix DFT of more bins than its length", [] { MixedRadixDft dft(7 * 8, 57); }},
};

TEST(SpectrumFft, RefusesLengthsItCannotTransform) {
    for (const RefusedCase& c : kRefused) EXPECT_THROW(c.make(), std::invalid_argument) << c.what;
}

TEST(SpectrumFft, InverseOnlyOfTheChirpsLengths) {
    std::vector<std::complex<double>> x(7 * 4, 1.0);
    EXPECT_THROW(ConvolutionFft(7 * 4).inverseTimesLength(x.data()), std::logic_error);
}

using LongComplex = std::complex<long double>;

// Bins k of the DFT of x, summed in long double over exact roots.
std::vector<LongComplex> referenceBins(const std::vector<std::complex<double>>& x, const std::vector<size_t>& bins) {
    const size_t n = x.size();
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<LongComplex> roots(n);
    for (size_t t = 0; t < n; ++t) {
        const long double angle = -2.0L * pi * static_cast<long double>(t) / static_cast<long double>(n);
        roots[t] = {std::cos(angle), std::sin(angle)};
    }
    std::vector<LongComplex> out;
    for (const size_t k : bins) {
        LongComplex sum = 0.0L;
        for (size_t j = 0, t = 0; j < n; ++j, t = (t + k) % n) sum += LongComplex(x[j]) * roots[t];
        out.push_back(sum);
    }
    return out;
}

struct LongCase {
    const char* what;
    size_t n;
    std::function<std::unique_ptr<SequenceDft>(size_t n)> make;
};

std::unique_ptr<SequenceDft> mixedRadix(size_t n) { return std::make_unique<MixedRadixDft>(n, n); }
std::unique_ptr<SequenceDft> chirp(size_t n) { return std::make_unique<ChirpDft>(n, n); }

const LongCase kLongCases[] = {
    {"radix 7 over 11^4", 7 * 11 * 11 * 11 * 11, mixedRadix},
    {"radices 13, 17, 19, 23", 13 * 17 * 19 * 23, mixedRadix},
    {"radix 101 over 103 x 107", 101 * 103 * 107, mixedRadix},
    {"radix 7 over 293 x 293", 7 * 293 * 293, mixedRadix},
    {"radix 4 passes before 293", 293 * 4096, mixedRadix},
    {"chirp of 293 x 4099", 293 * 4099, chirp},
};

TEST(SpectrumFft, LongLengthsAgreeWithALongDoubleDft) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (const LongCase& c : kLongCases) {
        const size_t n = c.n;
        std::vector<std::complex<double>> x(n);
        std::vector<double> re(n), im(n);
        for (size_t j = 0; j < n; ++j) re[j] = uniform(random), im[j] = uniform(random), x[j] = {re[j], im[j]};
        std::vector<std::complex<double>> X(n);
        (*c.make(n))(re.data(), im.data(), 1, X.data());
        // The first and last bins, bins around n / 2 and either side of a
        // multiple of the sub-transforms' lengths, and some others.
        std::vector<size_t> bins = {0, 1, 2, n / 2, n / 2 + 1, n - 2, n - 1};
        for (int i = 0; i < 5; ++i) bins.push_back(static_cast<size_t>(random() % n));
        const std::vector<LongComplex> expected = referenceBins(x, bins);
        double energy = 0.0;
        for (const std::complex<double>& v : x) energy += std::norm(v);
        // Rounding of a DFT grows with the log of n, relative to the norm of x.
        const double tolerance = 1e-13 * std::sqrt(energy);
        for (size_t i = 0; i < bins.size(); ++i) {
            const std::complex<double> want(static_cast<double>(expected[i].real()),
                                            static_cast<double>(expected[i].imag()));
            EXPECT_LT(std::abs(X[bins[i]] - want), tolerance)
                << c.what << ": bin " << bins[i] << " is " << X[bins[i]] << ", not " << want;
        }
    }
}

}  // namespace
}  // namespace quillet
