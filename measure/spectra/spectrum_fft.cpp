#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "measure/spectra/spectrum_fft.h"

#include "kernels/vector_units.h"
#include "quillet/large_pages.h"

#ifdef QUILLET_X86_FORMS
#include <immintrin.h>
#endif

namespace quillet {
namespace {

using Complex = std::complex<double>;

constexpr double pi = 3.141592653589793;

// The products written out: std::complex's operator* checks its result for
// NaN and calls a library routine for it, which the loops cannot afford.
inline Complex mul(Complex a, Complex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline Complex mulConj(Complex a, Complex b) {  // a conj(b)
    return {a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag()};
}
inline Complex timesI(Complex a) { return {-a.imag(), a.real()}; }
inline Complex timesMinusI(Complex a) { return {a.imag(), -a.real()}; }

// exp(2 pi i t / N) for t < N, as the product of two entries of tables of
// about sqrt(N) roots each (one rounding more than a sine and a cosine, at a
// fraction of their cost).
class UnitRoots {
public:
    explicit UnitRoots(size_t N) : N_(N) {
        while (block_ * block_ < N) block_ *= 2;
        low_.resize(block_);
        high_.resize(N / block_ + 1);
        for (size_t t = 0; t < low_.size(); ++t) low_[t] = root(t);
        for (size_t h = 0; h < high_.size(); ++h) high_[h] = root(h * block_);
    }
    Complex operator()(size_t t) const { return mul(high_[t / block_], low_[t % block_]); }

private:
    Complex root(size_t t) const {
        const double angle = 2.0 * pi * static_cast<double>(t) / static_cast<double>(N_);
        return {std::cos(angle), std::sin(angle)};
    }
    size_t N_;
    size_t block_ = 1;
    std::vector<Complex> low_, high_;
};

// Blocks of at most this many values run all their passes one after the
// other (they stay in the cache); larger ones run one pass and recurse.
constexpr size_t kBlockInCache = 4096;

// A pass over sub-transforms longer than this keeps only w^j of its
// twiddles and makes the other powers from it: such passes wait on memory
// more than on arithmetic, and their tables would hold about one value per
// value transformed.
constexpr size_t kLongestStoredSpan = 2048;

bool storesAllPowers(size_t span) { return span <= kLongestStoredSpan; }

// w^(j p) for p = 1 .. Radix - 1, from the table (power p from (p - 1) L
// on) or made from w^j.
template <int Radix, bool AllPowers>
inline void twiddlesOf(const Complex* table, size_t j, size_t L, Complex& w1, Complex& w2, Complex& w3) {
    w1 = table[j];
    if constexpr (Radix > 2) w2 = AllPowers ? table[L + j] : mul(w1, w1);
    if constexpr (Radix > 3) w3 = AllPowers ? table[2 * L + j] : mul(w2, w1);
}

// One pass of decimation in frequency over blocks of Radix * L values, one
// after the other: the Radix-point DFTs of x(j + L q), q < Radix, their bin
// p turned by w^(j p) and stored at j + L p (j from `from`). The inverse
// pass turns back first and takes the DFTs with exp(+2 pi i / Radix).
template <int Radix, bool AllPowers, bool Inverse>
void passOver(Complex* x, size_t L, const Complex* table, size_t blocks, size_t from = 0) {
    const auto rotate = [](Complex v) { return Inverse ? timesI(v) : timesMinusI(v); };
    const auto turn = [](Complex v, Complex w) { return Inverse ? mulConj(v, w) : mul(v, w); };
    const double sin60 = 0.8660254037844386;  // sqrt(3) / 2
    for (size_t b = 0; b < blocks; ++b, x += Radix * L)
        for (size_t j = from; j < L; ++j) {
            Complex w1, w2, w3;
            twiddlesOf<Radix, AllPowers>(table, j, L, w1, w2, w3);
            if constexpr (Radix == 2) {
                const Complex a0 = x[j], a1 = Inverse ? turn(x[j + L], w1) : x[j + L];
                x[j] = a0 + a1;
                x[j + L] = Inverse ? a0 - a1 : turn(a0 - a1, w1);
            } else if constexpr (Radix == 3) {
                const Complex a0 = x[j];
                const Complex a1 = Inverse ? turn(x[j + L], w1) : x[j + L];
                const Complex a2 = Inverse ? turn(x[j + 2 * L], w2) : x[j + 2 * L];
                const Complex t1 = a1 + a2, m2 = rotate(a1 - a2) * sin60;
                const Complex m1 = a0 - t1 * 0.5;
                x[j] = a0 + t1;
                x[j + L] = Inverse ? m1 + m2 : turn(m1 + m2, w1);
                x[j + 2 * L] = Inverse ? m1 - m2 : turn(m1 - m2, w2);
            } else {
                const Complex a0 = x[j];
                const Complex a1 = Inverse ? turn(x[j + L], w1) : x[j + L];
                const Complex a2 = Inverse ? turn(x[j + 2 * L], w2) : x[j + 2 * L];
                const Complex a3 = Inverse ? turn(x[j + 3 * L], w3) : x[j + 3 * L];
                const Complex t0 = a0 + a2, t1 = a0 - a2, t2 = a1 + a3, t3 = rotate(a1 - a3);
                x[j] = t0 + t2;
                x[j + L] = Inverse ? t1 + t3 : turn(t1 + t3, w1);
                x[j + 2 * L] = Inverse ? t0 - t2 : turn(t0 - t2, w2);
                x[j + 3 * L] = Inverse ? t1 - t3 : turn(t1 - t3, w3);
            }
        }
}

// The bins of an odd pass are summed kOddLanes at a time, in vector
// arithmetic; each row of its cosines and sines is padded to whole groups
// (read where they lie: a vector's alignment is a double's).
constexpr size_t kOddLanes = 2;
typedef double OddLanes __attribute__((vector_size(kOddLanes * sizeof(double)), aligned(sizeof(double))));
size_t oddPassGroups(size_t radix) { return (radix / 2 + kOddLanes - 1) / kOddLanes; }

// One forward pass of an odd radix p above 3 over blocks of p L values, as
// passOver does, its p-point DFTs summed directly with the inputs q and
// p - q taken together: a_q + a_(p-q) meets the cosines and a_q - a_(p-q)
// the sines, half the products of the plain sums. Bins k of one q are
// summed together (each bin's sums stay in the order of q): the sums of a
// bin depend on one another, those of different bins do not. The pass's
// cosines and sines hold cos and -sin of 2 pi q k / p at (q - 1) row + k - 1,
// a row being oddPassGroups(p) * kOddLanes long; the table w^(j q) for
// q = 1 .. p - 1 (all powers) or w^j alone. Only forward passes are odd:
// the inverse runs on the chirp's lengths 2^a 3^b alone. Radix is p itself
// for the small radices, whose loops then unroll, and 0 for the others.
// The sums of bins k of group g (kOddLanes of them) over q, from the sums
// and differences of the inputs q and p - q, in the order of q.
struct OddBinSums {
    OddLanes cosRe, cosIm, sinRe, sinIm;
};

inline OddBinSums oddBinSums(size_t g, size_t groups, size_t half, Complex first, const double* sumRe,
                             const double* sumIm, const double* differenceRe, const double* differenceIm,
                             const OddLanes* cosines, const OddLanes* sines) {
    OddBinSums out{OddLanes{} + first.real(), OddLanes{} + first.imag(), OddLanes{}, OddLanes{}};
    for (size_t q = 0; q < half; ++q) {
        const OddLanes c = cosines[q * groups + g], s = sines[q * groups + g];
        out.cosRe += sumRe[q] * c;
        out.cosIm += sumIm[q] * c;
        out.sinRe += differenceRe[q] * s;
        out.sinIm += differenceIm[q] * s;
    }
    return out;
}

template <size_t Radix>
void passOverOdd(Complex* x, const ConvolutionFft::Pass& pass, size_t blocks) {
    const size_t p = Radix > 0 ? Radix : static_cast<size_t>(pass.radix), half = p / 2, L = pass.span;
    const size_t groups = oddPassGroups(p);
    const Complex* table = pass.twiddles.data();
    const bool allPowers = storesAllPowers(L);
    constexpr size_t kHalf = kLargestDirectRadix / 2;
    Complex a[kLargestDirectRadix], turns[kLargestDirectRadix];
    double sumRe[kHalf], sumIm[kHalf], differenceRe[kHalf], differenceIm[kHalf];
    const OddLanes* cosines = reinterpret_cast<const OddLanes*>(pass.cosines.data());
    const OddLanes* sines = reinterpret_cast<const OddLanes*>(pass.sines.data());
    for (size_t b = 0; b < blocks; ++b, x += p * L)
        for (size_t j = 0; j < L; ++j) {
            if (j > 0) {
                turns[1] = table[j];
                for (size_t q = 2; q < p; ++q)
                    turns[q] = allPowers ? table[(q - 1) * L + j] : mul(turns[q - 1], turns[1]);
            }
            a[0] = x[j];
            for (size_t q = 1; q < p; ++q)
                a[q] = x[j + q * L];
            Complex first = a[0];
            for (size_t q = 1; q <= half; ++q) {
                const Complex sum = a[q] + a[p - q], difference = a[q] - a[p - q];
                first += sum;
                sumRe[q - 1] = sum.real(), sumIm[q - 1] = sum.imag();
                differenceRe[q - 1] = difference.real(), differenceIm[q - 1] = difference.imag();
            }
            for (size_t g = 0; g < groups; ++g) {
                const OddBinSums sums =
                    oddBinSums(g, groups, half, a[0], sumRe, sumIm, differenceRe, differenceIm, cosines, sines);
                for (size_t lane = 0; lane < kOddLanes; ++lane) {
                    const size_t k = g * kOddLanes + lane + 1;
                    if (k > half) break;
                    // Bin k is cosines + i sines, bin p - k the other sign.
                    const Complex c(sums.cosRe[lane], sums.cosIm[lane]), s(sums.sinRe[lane], sums.sinIm[lane]);
                    const Complex up = c + timesI(s), down = c - timesI(s);
                    const bool turned = j > 0;  // w^0 = 1
                    x[j + k * L] = turned ? mul(up, turns[k]) : up;
                    x[j + (p - k) * L] = turned ? mul(down, turns[p - k]) : down;
                }
            }
            x[j] = first;
        }
}

#ifdef QUILLET_X86_FORMS
// The radix-4 pass in AVX registers, two j at a time (a complex value in
// each half), the last j of an odd L by the portable form. The products are
// those of mul and mulConj: addsub takes the imaginary parts' product from
// the real parts' in the even places and adds it in the odd.
__attribute__((target("avx2"))) inline __m256d load2(const Complex* p) {
    return _mm256_loadu_pd(reinterpret_cast<const double*>(p));
}
__attribute__((target("avx2"))) inline void store2(Complex* p, __m256d v) {
    _mm256_storeu_pd(reinterpret_cast<double*>(p), v);
}
__attribute__((target("avx2"))) inline __m256d crossed2(__m256d a, __m256d w) {
    return _mm256_mul_pd(_mm256_permute_pd(a, 5), _mm256_permute_pd(w, 15));  // (ai wi, ar wi)
}
__attribute__((target("avx2"))) inline __m256d mul2(__m256d a, __m256d w) {
    return _mm256_addsub_pd(_mm256_mul_pd(a, _mm256_movedup_pd(w)), crossed2(a, w));
}
__attribute__((target("avx2"))) inline __m256d mulConj2(__m256d a, __m256d w) {
    const __m256d negate = _mm256_set1_pd(-0.0);
    return _mm256_addsub_pd(_mm256_mul_pd(a, _mm256_movedup_pd(w)), _mm256_xor_pd(crossed2(a, w), negate));
}
template <bool Inverse>
__attribute__((target("avx2"))) inline __m256d turn2(__m256d a, __m256d w) {
    return Inverse ? mulConj2(a, w) : mul2(a, w);
}
template <bool Inverse>  // times -i forward, i inverse
__attribute__((target("avx2"))) inline __m256d rotate2(__m256d v) {
    const __m256d negate = Inverse ? _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0) : _mm256_setr_pd(0.0, -0.0, 0.0, -0.0);
    return _mm256_xor_pd(_mm256_permute_pd(v, 5), negate);
}

template <bool AllPowers, bool Inverse>
__attribute__((target("avx2"))) void passOver4Avx2(Complex* x, size_t L, const Complex* table, size_t blocks) {
    if (L == 1) return passOver<4, AllPowers, Inverse>(x, L, table, blocks);
    for (size_t b = 0; b < blocks; ++b, x += 4 * L) {
        size_t j = 0;
        for (; j + 2 <= L; j += 2) {
            const __m256d w1 = load2(table + j);
            const __m256d w2 = AllPowers ? load2(table + L + j) : mul2(w1, w1);
            const __m256d w3 = AllPowers ? load2(table + 2 * L + j) : mul2(w2, w1);
            const __m256d a0 = load2(x + j);
            const __m256d a1 = Inverse ? turn2<true>(load2(x + j + L), w1) : load2(x + j + L);
            const __m256d a2 = Inverse ? turn2<true>(load2(x + j + 2 * L), w2) : load2(x + j + 2 * L);
            const __m256d a3 = Inverse ? turn2<true>(load2(x + j + 3 * L), w3) : load2(x + j + 3 * L);
            const __m256d t0 = _mm256_add_pd(a0, a2), t1 = _mm256_sub_pd(a0, a2), t2 = _mm256_add_pd(a1, a3),
                          t3 = rotate2<Inverse>(_mm256_sub_pd(a1, a3));
            store2(x + j, _mm256_add_pd(t0, t2));
            store2(x + j + L, Inverse ? _mm256_add_pd(t1, t3) : turn2<false>(_mm256_add_pd(t1, t3), w1));
            store2(x + j + 2 * L, Inverse ? _mm256_sub_pd(t0, t2) : turn2<false>(_mm256_sub_pd(t0, t2), w2));
            store2(x + j + 3 * L, Inverse ? _mm256_sub_pd(t1, t3) : turn2<false>(_mm256_sub_pd(t1, t3), w3));
        }
        passOver<4, AllPowers, Inverse>(x, L, table, 1, j);
    }
    // The portable passes after this one run slowly while the upper halves
    // of the AVX registers are in use.
    _mm256_zeroupper();
}
#endif

template <bool Inverse>
void runPass(Complex* x, const ConvolutionFft::Pass& pass, size_t blocks) {
    const size_t L = pass.span;
    const Complex* table = pass.twiddles.data();
    const bool all = storesAllPowers(L);
    if constexpr (!Inverse) {  // the inverse has no odd passes (inverseTimesLength)
        switch (pass.radix) {
            case 5:
                return passOverOdd<5>(x, pass, blocks);
            case 7:
                return passOverOdd<7>(x, pass, blocks);
            case 11:
                return passOverOdd<11>(x, pass, blocks);
            case 13:
                return passOverOdd<13>(x, pass, blocks);
            default:
                if (pass.radix > 4) return passOverOdd<0>(x, pass, blocks);
        }
    }
#ifdef QUILLET_X86_FORMS
    if (pass.radix == 4 && hasAvx2())
        return all ? passOver4Avx2<true, Inverse>(x, L, table, blocks)
                   : passOver4Avx2<false, Inverse>(x, L, table, blocks);
#endif
    switch (pass.radix) {
        case 4:
            return all ? passOver<4, true, Inverse>(x, L, table, blocks)
                       : passOver<4, false, Inverse>(x, L, table, blocks);
        case 2:
            return passOver<2, true, Inverse>(x, L, table, blocks);
        default:
            return all ? passOver<3, true, Inverse>(x, L, table, blocks)
                       : passOver<3, false, Inverse>(x, L, table, blocks);
    }
}

}  // namespace

size_t ConvolutionFft::lengthAtLeast(size_t n) {
    // Per value, a factor 3 costs about 5 times a factor 2 where the radix-4
    // passes run in AVX registers (2.2 times in the portable form, which
    // chooses as they do all the same: the AVX passes give the portable
    // passes' bits, so a processor without AVX2 gives the same spectrum).
    const double threeCost = 5.0;
    size_t best = 0;
    double leastCost = 0.0;
    for (size_t three = 1, threes = 0;; three *= 3, ++threes) {
        size_t m = three, twos = 0;
        for (; m < n; m *= 2) ++twos;
        const double cost =
            static_cast<double>(m) * (static_cast<double>(twos) + threeCost * static_cast<double>(threes));
        if (best == 0 || cost < leastCost) best = m, leastCost = cost;
        if (three >= n) return best;
    }
}

ConvolutionFft::ConvolutionFft(size_t m) : m_(m) {
    // The odd passes sum into arrays of kLargestDirectRadix values.
    if (!mixedRadixTakes(m))
        throw std::invalid_argument("ConvolutionFft: length " + std::to_string(m) +
                                    " is 0 or has a prime factor above " + std::to_string(kLargestDirectRadix));
    std::vector<int> radices;
    size_t rest = m;
    for (; rest % 4 == 0; rest /= 4) radices.push_back(4);
    if (rest % 2 == 0) radices.push_back(2), rest /= 2;
    for (size_t p = 3; p <= rest / p; p += 2)
        for (; rest % p == 0; rest /= p) radices.push_back(static_cast<int>(p));
    if (rest > 1) radices.push_back(static_cast<int>(rest));
    const UnitRoots roots(m);
    size_t N = m;  // the length of the block each pass runs over
    for (int radix : radices) {
        Pass pass{radix, N / static_cast<size_t>(radix), {}, {}, {}};
        const size_t powers = storesAllPowers(pass.span) ? static_cast<size_t>(radix - 1) : 1;
        pass.twiddles.resize(pass.span * powers);
        const size_t stride = m / N;  // w = exp(-2 pi i / N) is the stride-th root of m
        for (size_t p = 1; p <= powers; ++p)
            for (size_t j = 0; j < pass.span; ++j)
                pass.twiddles[(p - 1) * pass.span + j] = std::conj(roots(stride * j * p % m));
        if (radix > 4) {
            const size_t p = static_cast<size_t>(radix), half = p / 2, row = oddPassGroups(p) * kOddLanes;
            pass.cosines.assign(half * row, 0.0);
            pass.sines.assign(half * row, 0.0);
            for (size_t q = 1; q <= half; ++q)
                for (size_t k = 1; k <= half; ++k) {
                    const Complex root = roots(m / p * (q * k % p));
                    pass.cosines[(q - 1) * row + k - 1] = root.real();
                    pass.sines[(q - 1) * row + k - 1] = -root.imag();
                }
        }
        N = pass.span;
        passes_.push_back(std::move(pass));
    }
}

std::vector<uint32_t> ConvolutionFft::binPositions(size_t outputs) const {
    // Bin k of a block of N after a pass of radix r lies in sub-block
    // k mod r, as bin k div r of its sub-transform.
    std::vector<uint32_t> positions(outputs);
    for (size_t k = 0; k < outputs; ++k) {
        size_t position = 0, bin = k;
        for (const Pass& pass : passes_) {
            const size_t r = static_cast<size_t>(pass.radix);
            position += bin % r * pass.span;
            bin /= r;
        }
        positions[k] = static_cast<uint32_t>(position);
    }
    return positions;
}

size_t ConvolutionFft::bytes() const {
    size_t total = 0;
    for (const Pass& pass : passes_)
        total += pass.twiddles.size() * sizeof(Complex) + (pass.cosines.size() + pass.sines.size()) * sizeof(double);
    return total;
}

void ConvolutionFft::forwardFrom(Complex* x, size_t first) const {
    const Pass& top = passes_[first];
    const size_t N = top.span * static_cast<size_t>(top.radix);
    if (N <= kBlockInCache) {
        for (size_t p = first; p < passes_.size(); ++p) {
            const Pass& pass = passes_[p];
            runPass<false>(x, pass, N / (pass.span * static_cast<size_t>(pass.radix)));
        }
        return;
    }
    runPass<false>(x, top, 1);
    for (int q = 0; q < top.radix; ++q) forwardFrom(x + static_cast<size_t>(q) * top.span, first + 1);
}

void ConvolutionFft::inverseFrom(Complex* x, size_t first) const {
    const Pass& top = passes_[first];
    const size_t N = top.span * static_cast<size_t>(top.radix);
    if (N <= kBlockInCache) {
        for (size_t p = passes_.size(); p-- > first;) {
            const Pass& pass = passes_[p];
            runPass<true>(x, pass, N / (pass.span * static_cast<size_t>(pass.radix)));
        }
        return;
    }
    for (int q = 0; q < top.radix; ++q) inverseFrom(x + static_cast<size_t>(q) * top.span, first + 1);
    runPass<true>(x, top, 1);
}

void ConvolutionFft::forward(Complex* x) const {
    if (!passes_.empty()) forwardFrom(x, 0);
}

void ConvolutionFft::inverseTimesLength(Complex* x) const {
    if (std::any_of(passes_.begin(), passes_.end(), [](const Pass& pass) { return pass.radix > 4; }))
        throw std::logic_error("ConvolutionFft: no inverse of length " + std::to_string(m_) + " (a factor above 3)");
    if (!passes_.empty()) inverseFrom(x, 0);
}

ChirpDft::ChirpDft(size_t n, size_t outputs)
    : outputs_(outputs),
      fft_(ConvolutionFft::lengthAtLeast(n + outputs - 1)),
      chirp_(n),
      kernelSpectrum_(fft_.length()),
      work_(fft_.length()) {
    const size_t m = fft_.length();
    // b(j) = exp(i pi j^2 / n) = exp(2 pi i (j^2 mod 2n) / 2n), with
    // (j + 1)^2 = j^2 + 2 j + 1.
    const UnitRoots roots(2 * n);
    for (size_t j = 0, square = 0; j < n; ++j) {
        chirp_[j] = roots(square);
        square += 2 * j + 1;
        if (square >= 2 * n) square -= 2 * n;
    }
    // b(d) for the differences k - j the bins need, d from -(n - 1) to
    // outputs - 1; the negative ones wrap to the end, past the positive.
    Complex* kernel = kernelSpectrum_.data();
    std::copy(chirp_.begin(), chirp_.begin() + static_cast<std::ptrdiff_t>(outputs), kernel);
    std::fill(kernel + outputs, kernel + (m - n + 1), 0.0);
    for (size_t d = 1; d < n; ++d) kernel[m - d] = chirp_[d];
    fft_.forward(kernel);
    const double scale = 1.0 / static_cast<double>(m);  // the inverse's factor m, taken out once
    for (size_t k = 0; k < m; ++k) kernel[k] *= scale;
}

size_t ChirpDft::bytes() const { return fft_.bytes() + (chirp_.size() + 2 * fft_.length()) * sizeof(Complex); }

void ChirpDft::operator()(const double* x, const double* y, size_t stride, Complex* X) {
    const size_t n = chirp_.size();
    Complex* work = work_.data();
    if (y)
        for (size_t j = 0; j < n; ++j) work[j] = mulConj(Complex(x[j * stride], y[j * stride]), chirp_[j]);
    else
        for (size_t j = 0; j < n; ++j)
            work[j] = Complex(x[j * stride] * chirp_[j].real(), -x[j * stride] * chirp_[j].imag());
    std::fill(work + n, work + fft_.length(), 0.0);
    fft_.forward(work);
    const Complex* kernel = kernelSpectrum_.data();
    for (size_t k = 0; k < fft_.length(); ++k) work[k] = mul(work[k], kernel[k]);
    fft_.inverseTimesLength(work);
    for (size_t k = 0; k < outputs_; ++k) X[k] = mulConj(work[k], chirp_[k]);
}

bool primeFactorsAtMost(size_t n, size_t limit) {
    for (size_t p = 2; p <= limit && p <= n / p; ++p)
        while (n % p == 0) n /= p;
    // n is now 1, a prime, or a product of primes above the limit.
    return n != 0 && n <= limit;
}

bool mixedRadixTakes(size_t n) { return primeFactorsAtMost(n, static_cast<size_t>(kLargestDirectRadix)); }

MixedRadixDft::MixedRadixDft(size_t n, size_t outputs)
    : fft_(n), positions_(fft_.binPositions(outputs)), work_(n) {
    if (outputs > n)
        throw std::invalid_argument("MixedRadixDft: " + std::to_string(outputs) + " bins of a length " +
                                    std::to_string(n));
}

size_t MixedRadixDft::bytes() const {
    return fft_.bytes() + positions_.size() * sizeof(uint32_t) + fft_.length() * sizeof(Complex);
}

void MixedRadixDft::operator()(const double* x, const double* y, size_t stride, Complex* X) {
    const size_t n = fft_.length();
    Complex* work = work_.data();
    for (size_t j = 0; j < n; ++j) work[j] = Complex(x[j * stride], y ? y[j * stride] : 0.0);
    fft_.forward(work);
    for (size_t k = 0; k < positions_.size(); ++k) X[k] = work[positions_[k]];
}

HalfLengthRealDft::HalfLengthRealDft(size_t n, std::unique_ptr<SequenceDft> half)
    : half_(n / 2), dft_(std::move(half)), turns_(n / 4 + 1) {
    const UnitRoots roots(n);
    for (size_t k = 0; k < turns_.size(); ++k) turns_[k] = std::conj(roots(k));
}

size_t HalfLengthRealDft::bytes() const { return dft_->bytes() + turns_.size() * sizeof(Complex); }

void HalfLengthRealDft::operator()(const double* x, Complex* X) {
    // Z, the DFT of z(j) = x(2 j) + i x(2 j + 1), is E + i O with E and O
    // the DFTs of the even and odd samples: E(k) = (Z(k) + conj Z(h - k)) / 2,
    // O(k) = (Z(k) - conj Z(h - k)) / 2i, and X(k) = E(k) + w^k O(k),
    // X(h - k) = conj(E(k) - w^k O(k)), with w = exp(-2 pi i / n).
    const size_t h = half_;
    (*dft_)(x, x + 1, 2, X);
    X[h] = X[0];
    for (size_t k = 0; k <= h / 2; ++k) {
        const Complex a = X[k], b = std::conj(X[h - k]);
        const Complex even = (a + b) * 0.5, odd = timesMinusI(a - b) * 0.5;
        const Complex turned = mul(turns_[k], odd);
        X[k] = even + turned;
        X[h - k] = std::conj(even - turned);
    }
}

ComplexBuffer::ComplexBuffer(size_t size) : values_(new double[2 * size]) {
    askForLargePages(values_.get(), 2 * size * sizeof(double));
}

}  // namespace quillet
