// channelPower(), obw(), acpr() and spectrum(): results in their fields,
// 0-based bin indices, the ratio rows split by side, options checked by name.
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unsupported/Eigen/FFT>

#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiSpectralTest : public LeakCheckedTest {};

const std::vector<double> kFourBins = {0, 1, 2, 3};
const std::vector<double> kOnes = {1, 1, 1, 1};

TEST_F(ApiSpectralTest, ChannelPowerFillsEachFieldWithZeroBasedBins) {
    const ChannelPower p = channelPower(kOnes, kFourBins, 0.25, 2.25);
    EXPECT_TRUE(bitsEqual({2, 0.75, 0.25}, {p.power, p.lowExcess, p.highExcess}));
    EXPECT_EQ(p.lowerIndex, std::optional<std::int64_t>(0));
    EXPECT_EQ(p.upperIndex, std::optional<std::int64_t>(2));
    const ChannelPower none = channelPower(kOnes, kFourBins, 2, 4);
    EXPECT_TRUE(std::isnan(none.power) && std::isnan(none.lowExcess) && std::isnan(none.highExcess));
    EXPECT_FALSE(none.lowerIndex || none.upperIndex);
}

// The spectrum and the band are refused before the call, naming the first
// bad bin with its frequency: a NaN, infinite or negative density gave NaN or
// a log10 domain error, a reversed band power NaN, and a band or channel of
// width 0 a power of 0 up to rounding (below 0 about one time in four, which
// acpr's logarithm refused with the host's identifier).
struct SpectralRefusal {
    const char* what;
    std::function<void()> call;
    const char* key;
    const char* message;
};

void PrintTo(const SpectralRefusal& refusal, std::ostream* out) { *out << refusal.what; }

class ApiSpectralRefusalTest : public LeakCheckedTest, public ::testing::WithParamInterface<SpectralRefusal> {};

const std::vector<double> kTwentyBins = {0, 100, 200, 300, 400, 500, 600, 700, 800, 900,
                                         1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900};

// A flat density of 20 bins with bin 17 set to `value`.
std::vector<double> flatWith17(double value) {
    std::vector<double> pxx(kTwentyBins.size(), 2.0);
    pxx[17] = value;
    return pxx;
}

const std::vector<double> kFlat = flatWith17(2.0);

TEST_P(ApiSpectralRefusalTest, NamesTheArgumentAndWhy) {
    try {
        GetParam().call();
        ADD_FAILURE() << "accepted";
    } catch (const OptionError& error) {
        EXPECT_EQ(error.key(), GetParam().key);
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

const char* const kNanBin = "pxx must hold finite numbers of at least 0 only: pxx[17] (f = 1700) is nan";

INSTANTIATE_TEST_SUITE_P(
    Cases, ApiSpectralRefusalTest,
    ::testing::Values(
        SpectralRefusal{"ReversedBand", [] { channelPower(kFlat, kTwentyBins, 1100, 900); }, "f2",
                        "f2 must be greater than f1 (f1 = 1100, f2 = 900)"},
        SpectralRefusal{"EmptyBand", [] { channelPower(kFlat, kTwentyBins, 1100, 1100); }, "f2",
                        "f2 must be greater than f1 (f1 = 1100, f2 = 1100)"},
        SpectralRefusal{"ObwReversedBand", [] { obw(kFlat, kTwentyBins, 1100, 900); }, "f2",
                        "f2 must be greater than f1 (f1 = 1100, f2 = 900)"},
        SpectralRefusal{"NanBin", [] { channelPower(flatWith17(NAN), kTwentyBins, 1600, 1800); }, "pxx", kNanBin},
        SpectralRefusal{"ObwNanBin", [] { obw(flatWith17(NAN), kTwentyBins, 0, 500); }, "pxx", kNanBin},
        SpectralRefusal{"AcprNanBin", [] { acpr(flatWith17(NAN), kTwentyBins, 500, {200}, 100, 100); }, "pxx",
                        kNanBin},
        SpectralRefusal{"NegativeBin", [] { channelPower(flatWith17(-0.5), kTwentyBins, 1600, 1800); }, "pxx",
                        "pxx must hold finite numbers of at least 0 only: pxx[17] (f = 1700) is negative (-0.5)"},
        SpectralRefusal{"MinusInfinityBin", [] { obw(flatWith17(-INFINITY), kTwentyBins, 0, 500); }, "pxx",
                        "pxx must hold finite numbers of at least 0 only: pxx[17] (f = 1700) is negative (-inf)"},
        SpectralRefusal{"InfiniteBin", [] { acpr(flatWith17(INFINITY), kTwentyBins, 500, {200}, 100, 100); },
                        "pxx", "pxx must hold finite numbers of at least 0 only: pxx[17] (f = 1700) is inf"},
        SpectralRefusal{"NanFrequency",
                        [] {
                            std::vector<double> f = kTwentyBins;
                            f[3] = NAN;
                            channelPower(kFlat, f, 0, 500);
                        },
                        "f", "f must hold finite frequencies only: f[3] is nan"},
        SpectralRefusal{"ZeroAdjacentWidth", [] { acpr(kFlat, kTwentyBins, 950, {300}, 0, 200); }, "adjacent_width",
                        "adjacentWidth must be greater than 0, not 0"},
        SpectralRefusal{"ZeroChannelWidth", [] { acpr(kFlat, kTwentyBins, 950, {300}, 200, 0); }, "channel_width",
                        "channelWidth must be greater than 0, not 0"}),
    [](const ::testing::TestParamInfo<SpectralRefusal>& param) { return std::string(param.param.what); });

// 0 is a density, and a band or a channel of any width above 0 is measured.
TEST_F(ApiSpectralTest, ZeroDensitiesAndNarrowBandsAreMeasured) {
    EXPECT_EQ(channelPower(std::vector<double>(kTwentyBins.size(), 0.0), kTwentyBins, 0, 500).power, 0.0);
    EXPECT_NEAR(channelPower(kFlat, kTwentyBins, 1130, 1130.5).power, 1.0, 1e-12);
    const Acpr a = acpr(kFlat, kTwentyBins, 950, {300}, 0.5, 200);
    EXPECT_NEAR(a.lowerDb[0], 10 * std::log10(1.0 / 400), 1e-9);
}

TEST_F(ApiSpectralTest, ObwAndAcprFillEachField) {
    const OccupiedBandwidth o = obw(kOnes, kFourBins, -0.5, 3.5, 50);
    EXPECT_TRUE(bitsEqual({4, 0.5, 2.5, 2.0}, {o.power, o.fLower, o.fUpper, o.bandwidth}));
    // Row k of the entry point's matrix: lower side in column 1, upper in 2.
    const std::vector<double> f = {0, 1, 2, 3, 4, 5, 6};
    const Acpr a = acpr({1, 2, 4, 1, 8, 16, 1}, f, 3, {1, 2}, 1, 1);
    EXPECT_TRUE(bitsEqual({0.0}, {a.mainPowerDb}));
    EXPECT_TRUE(bitsEqual({std::log10(4.0) * 10, std::log10(2.0) * 10}, a.lowerDb));
    EXPECT_TRUE(bitsEqual({std::log10(8.0) * 10, std::log10(16.0) * 10}, a.upperDb));
    EXPECT_TRUE(acpr(kOnes, kFourBins, 1.5, std::vector<double>{}, 1, 1).lowerDb.empty());
}

TEST_F(ApiSpectralTest, OptionsAreCheckedByName) {
    const auto refused = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const OptionError& error) {
            return error.key();
        }
        return "";
    };
    const std::vector<double> three = {0, 1, 2};
    EXPECT_EQ(refused([&] { channelPower(kOnes, three, 0, 1); }), "f");
    EXPECT_EQ(refused([&] { channelPower(kOnes, kFourBins, NAN, 1); }), "f1");
    EXPECT_EQ(refused([&] { obw(kOnes, kFourBins, 0, 1, -1); }), "pct");
    EXPECT_EQ(refused([&] { acpr(kOnes, kFourBins, 1, {1}, 1, -1); }), "channel_width");
    EXPECT_EQ(refused([&] { acpr(kOnes, kFourBins, 1, {1}, 1, 1, {AcprFilter::RootRaisedCosine, -0.1}); }),
              "filter");
    EXPECT_EQ(refused([&] { spectrum(kOnes, 1.0, {"hann", 14.0, "constant", 5.0, std::nullopt}); }),
              "segment_length");
    EXPECT_EQ(refused([&] { spectrum(kOnes, 0.0); }), "fs");
    SpectrumOptions mode;
    mode.average = "mode";
    EXPECT_EQ(refused([&] { spectrum(kOnes, 1.0, mode); }), "average");
    EXPECT_EQ(refused([&] { noiseBandwidth("hann", 2.5, 1.0); }), "n");
    EXPECT_EQ(refused([&] { noiseBandwidth("hann", 8, -1.0); }), "fs");
    EXPECT_EQ(refused([&] { noiseBandwidth("hamming", 8, 1.0); }), "window");
}

TEST_F(ApiSpectralTest, NoiseBandwidthIsTheOneOfTheSpectrum) {
    const std::vector<double> x = {1, 3, -2, 5, 0, 4, -1, 2, 7};
    for (const char* window : {"rectangular", "hann", "flattop", "blackmanharris", "kaiser"}) {
        SpectrumOptions options;
        options.window = window;
        EXPECT_EQ(noiseBandwidth(window, 9, 48000.0), spectrum(x, 48000.0, options).rbw) << window;
    }
}

TEST_F(ApiSpectralTest, SpectrumOfAConstantRecordIsItsMeanSquareAtZero) {
    // Rectangular window, no detrending: all power in bin 0, the square of the
    // mean; the density is that over the 1 Hz bin.
    SpectrumOptions options;
    options.window = "rectangular";
    options.detrend = "none";
    const Spectrum s = spectrum({2, 2, 2, 2}, 4.0, options);
    EXPECT_TRUE(bitsEqual({0, 1, 2}, s.f));
    EXPECT_TRUE(bitsEqual({4, 0, 0}, s.pxx));
    EXPECT_TRUE(bitsEqual({4, 0, 0}, s.power));
    EXPECT_EQ(s.segments, 1);
    EXPECT_EQ(s.rbw, 1.0);
}

TEST_F(ApiSpectralTest, SpectrumCarriesItsWindowsFigures) {
    // The periodic Hann window of 8 samples: 0, 1/2 - sqrt(2)/4, 1/2, ...:
    // sum(w) = 4, sum(w^2) = 3, so enbw = 8 * 3 / 16 bins.
    const Spectrum s = spectrum({1, 3, -2, 5, 0, 4, -1, 2}, 16.0);
    EXPECT_DOUBLE_EQ(s.enbw, 1.5);
    EXPECT_DOUBLE_EQ(s.coherentGain, 0.5);
    EXPECT_DOUBLE_EQ(s.rbw, 3.0);  // 1.5 bins of 2 Hz
    EXPECT_STREQ(Spectrum::densityUnits, "V**2/Hz");
    EXPECT_STREQ(Spectrum::powerUnits, "V**2");
}

// Segments of 4 constant samples (rectangular window, no detrending) put
// all their power, the square of their value, in bin 0 (a density of it
// over the 1 Hz bin): the average of the segments is that of those squares.
struct SegmentAverageCase {
    const char* average;
    std::vector<double> segmentValues;
    double binZero;
};

class SpectrumAverageTest : public LeakCheckedTest, public ::testing::WithParamInterface<SegmentAverageCase> {};

INSTANTIATE_TEST_SUITE_P(Averages, SpectrumAverageTest,
                         ::testing::Values(SegmentAverageCase{"mean", {1, 3, 2}, 14.0 / 3.0},
                                           SegmentAverageCase{"median", {1, 3, 2}, 4.0 / (5.0 / 6.0)},
                                           SegmentAverageCase{"median", {1, 3, 2, 5}, 6.5 / (5.0 / 6.0)},
                                           SegmentAverageCase{"median", {1, 3, 2, 5, 4}, 9.0 / (1.0 - 1.0 / 6 - 1.0 / 20)},
                                           SegmentAverageCase{"max", {1, 3, 2}, 9.0},
                                           SegmentAverageCase{"min", {3, 1, 2}, 1.0},
                                           SegmentAverageCase{"min", {2}, 4.0}));

TEST_P(SpectrumAverageTest, CombinesTheSegmentsBinByBin) {
    const SegmentAverageCase& c = GetParam();
    std::vector<double> x;
    for (double value : c.segmentValues) x.insert(x.end(), 4, value);
    SpectrumOptions options;
    options.window = "rectangular";
    options.detrend = "none";
    options.segmentLength = 4.0;
    options.overlap = 0.0;
    options.average = c.average;
    const Spectrum s = spectrum(x, 4.0, options);
    EXPECT_EQ(s.segments, static_cast<int>(c.segmentValues.size()));
    EXPECT_NEAR(s.pxx[0], c.binZero, 1e-12 * c.binZero);
    EXPECT_NEAR(s.power[0], c.binZero, 1e-12 * c.binZero);
    EXPECT_EQ(s.pxx[1], 0.0);
    EXPECT_EQ(s.pxx[2], 0.0);
}

// Each thread keeps the transform of its last segment length for the next
// spectrum: spectra of lengths taken in turn (a kept transform reused, one
// replaced, chirp lengths among them) on several threads at once
// give the bits of the same spectra computed alone.
TEST(SpectrumConcurrencyTest, KeptTransformsGiveTheSameBitsOnEveryThread) {
    std::vector<double> x(5000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.37 * static_cast<double>(i)) + 1e-3 * static_cast<double>(i % 7);
    const std::vector<size_t> lengths = {4096, 4096, 1000, 1009, 4096, 1000, 4999, 1000};
    const auto spectra = [&] {
        std::vector<std::vector<double>> out;
        for (size_t n : lengths) out.push_back(spectrum(Samples{x.data(), n}, 100.0).pxx);
        return out;
    };
    const std::vector<std::vector<double>> alone = spectra();
    EXPECT_TRUE(bitsEqual(alone[0], alone[1]));
    EXPECT_TRUE(bitsEqual(alone[2], alone[5]));
    std::vector<std::vector<std::vector<double>>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) threads.emplace_back([&] { result = spectra(); });
    for (std::thread& thread : threads) thread.join();
    for (const auto& result : results)
        for (size_t k = 0; k < lengths.size(); ++k) EXPECT_TRUE(bitsEqual(alone[k], result[k])) << lengths[k];
}

// The window kept with a transform is made again for another name or
// shape: spectra of one length taken in turn with other windows give the
// bits each gives on a thread of its own, where nothing was kept.
TEST(SpectrumConcurrencyTest, TheKeptWindowFollowsTheWindowAskedFor) {
    std::vector<double> x(1000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.37 * static_cast<double>(i)) + 1e-3 * static_cast<double>(i % 7);
    struct Window {
        const char* name;
        double beta;
    };
    const std::vector<Window> turns = {{"kaiser", 5}, {"kaiser", 14}, {"hann", 14}, {"flattop", 14}, {"kaiser", 5}};
    const auto density = [&](const Window& w) {
        SpectrumOptions o;
        o.window = w.name;
        o.beta = w.beta;
        return spectrum(x, 100.0, o).pxx;
    };
    for (const Window& w : turns) {
        std::vector<double> alone;
        std::thread([&] { alone = density(w); }).join();
        EXPECT_TRUE(bitsEqual(alone, density(w))) << w.name << " " << w.beta;
    }
}

struct WelchCase {
    size_t samples;
    int segment;
    int overlap;
    const char* window;
    const char* detrend;
};

std::vector<double> testRecord(size_t n) {
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = 0.5 + std::sin(0.37 * static_cast<double>(i)) + 1e-3 * static_cast<double>(i % 7);
    return x;
}

Spectrum welch(const std::vector<double>& x, const WelchCase& c) {
    return spectrum(x, 100.0, {c.window, 14.0, c.detrend, static_cast<double>(c.segment), static_cast<double>(c.overlap)});
}

// The density from each segment's bins X(k) given by dft: the mean removed
// (detrend "constant"), the window applied, |X(k)|^2 summed segment after
// segment and scaled as scipy.signal.welch scales it.
template <typename Dft>
std::vector<double> densityOfSegments(const std::vector<double>& x, const WelchCase& c, Dft dft) {
    const std::vector<double> w = spectrumWindow(c.window, c.segment, 14.0);
    double squares = 0.0;
    for (double v : w) squares += v * v;
    const size_t n = static_cast<size_t>(c.segment), bins = n / 2 + 1, step = n - static_cast<size_t>(c.overlap);
    const size_t segments = (x.size() - static_cast<size_t>(c.overlap)) / step;
    std::vector<double> sums(bins, 0.0), segment(n);
    std::vector<std::complex<double>> X(bins);
    for (size_t s = 0; s < segments; ++s) {
        const double* v = x.data() + s * step;
        double mean = 0.0;
        if (std::string(c.detrend) == "constant") {
            for (size_t i = 0; i < n; ++i) mean += v[i];
            mean /= static_cast<double>(n);
        }
        for (size_t i = 0; i < n; ++i) segment[i] = (v[i] - mean) * w[i];
        dft(segment, X);
        for (size_t k = 0; k < bins; ++k) sums[k] += std::norm(X[k]);
    }
    const double densityScale = 1.0 / (100.0 * squares) / static_cast<double>(segments);
    for (size_t k = 0; k < bins; ++k) sums[k] *= densityScale * (k > 0 && (n % 2 == 1 || k < bins - 1) ? 2.0 : 1.0);
    return sums;
}

// Segments of a power of two run two at a time through a copy of
// Eigen's FFT (spectrum_lanes.cpp), the last ones alone through Eigen's
// own: both give the bits of Eigen's FFT of each segment.
class SpectrumOfPowersOfTwoTest : public testing::TestWithParam<WelchCase> {};

TEST_P(SpectrumOfPowersOfTwoTest, IsEigensFftOfEachSegmentBitForBit) {
    const WelchCase c = GetParam();
    const std::vector<double> x = testRecord(c.samples);
    Eigen::FFT<double> fft;
    fft.SetFlag(Eigen::FFT<double>::HalfSpectrum);
    const auto eigen = [&](const std::vector<double>& segment, std::vector<std::complex<double>>& X) {
        fft.fwd(X.data(), segment.data(), static_cast<Eigen::Index>(segment.size()));
    };
    EXPECT_TRUE(bitsEqual(densityOfSegments(x, c, eigen), welch(x, c).pxx));
}

INSTANTIATE_TEST_SUITE_P(Segments, SpectrumOfPowersOfTwoTest,
                         testing::Values(WelchCase{8192, 1024, 512, "hann", "constant"},
                                         WelchCase{5000, 256, 0, "flattop", "constant"},
                                         WelchCase{3000, 8, 7, "kaiser", "none"},
                                         WelchCase{4099, 4, 2, "rectangular", "constant"},
                                         WelchCase{100000, 65536, 32768, "blackmanharris", "constant"}));

// Lengths with a prime factor above 5 go through the mixed-radix FFT or,
// for a factor above its direct radices, the chirp (spectrum_fft.cpp); one
// segment of an even length as half as many complex samples, Welch's
// segments two at a time: the bins of a DFT summed directly in long double,
// to 1e-12 of the largest bin.
class SpectrumOfAwkwardLengthsTest : public testing::TestWithParam<WelchCase> {};

TEST_P(SpectrumOfAwkwardLengthsTest, IsTheDirectDft) {
    const WelchCase c = GetParam();
    const std::vector<double> x = testRecord(c.samples);
    const auto direct = [](const std::vector<double>& segment, std::vector<std::complex<double>>& X) {
        const size_t n = segment.size();
        const long double pi = 3.141592653589793238462643383279502884L;
        std::vector<std::complex<long double>> roots(n);  // exp(-2 pi i t / n)
        for (size_t t = 0; t < n; ++t) {
            const long double angle = -2.0L * pi * static_cast<long double>(t) / static_cast<long double>(n);
            roots[t] = {std::cos(angle), std::sin(angle)};
        }
        for (size_t k = 0; k < X.size(); ++k) {
            std::complex<long double> sum = 0.0L;
            for (size_t j = 0, t = 0; j < n; ++j, t = t + k >= n ? t + k - n : t + k)
                sum += static_cast<long double>(segment[j]) * roots[t];
            X[k] = std::complex<double>(sum);
        }
    };
    const std::vector<double> expected = densityOfSegments(x, c, direct);
    const std::vector<double> pxx = welch(x, c).pxx;
    ASSERT_EQ(pxx.size(), expected.size());
    double largest = 0.0;
    for (double v : expected) largest = std::max(largest, v);
    for (size_t k = 0; k < pxx.size(); ++k) EXPECT_NEAR(pxx[k], expected[k], 1e-12 * largest) << k;
}

INSTANTIATE_TEST_SUITE_P(Segments, SpectrumOfAwkwardLengthsTest,
                         testing::Values(WelchCase{17, 17, 0, "hann", "constant"},
                                         WelchCase{1009, 1009, 0, "flattop", "constant"},
                                         WelchCase{2018, 2018, 0, "kaiser", "none"},  // 2 x 1009
                                         WelchCase{3000, 1009, 504, "hann", "constant"},  // two pairs
                                         WelchCase{2952, 984, 492, "hann", "constant"},   // 8 x 3 x 41
                                         WelchCase{3000, 980, 490, "flattop", "constant"},  // 4 x 5 x 7 x 7
                                         WelchCase{1535, 307, 0, "rectangular", "constant"},  // two pairs and one
                                         WelchCase{1600, 101, 50, "blackmanharris", "none"},
                                         WelchCase{2002, 2002, 0, "hann", "constant"},    // 2 x 7 x 11 x 13
                                         WelchCase{1001, 1001, 0, "flattop", "none"},     // 7 x 11 x 13
                                         WelchCase{4000, 1001, 500, "hann", "constant"},  // pairs and one
                                         WelchCase{1758, 1758, 0, "kaiser", "constant"},  // 2 x 3 x 293
                                         WelchCase{614, 614, 0, "hann", "constant"},      // 2 x 307: the chirp
                                         WelchCase{15379, 15379, 0, "hann", "none"}));    // 7 x 13^3

}  // namespace
}  // namespace quillet::test
