// channelPower(), obw(), acpr() and spectrum(): results in their fields,
// 0-based bin indices, the ratio rows split by side, options checked by name.
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
        SpectralRefusal{"NanBin", [] { channelPower(flatWith17(NAN), kTwentyBins, 0, 500); }, "pxx", kNanBin},
        SpectralRefusal{"ObwNanBin", [] { obw(flatWith17(NAN), kTwentyBins, 0, 500); }, "pxx", kNanBin},
        SpectralRefusal{"AcprNanBin", [] { acpr(flatWith17(NAN), kTwentyBins, 500, {200}, 100, 100); }, "pxx",
                        kNanBin},
        SpectralRefusal{"NegativeBin", [] { channelPower(flatWith17(-0.5), kTwentyBins, 0, 500); }, "pxx",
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
    EXPECT_EQ(refused([&] { noiseBandwidth("hann", 2.5, 1.0); }), "n");
    EXPECT_EQ(refused([&] { noiseBandwidth("hann", 8, -1.0); }), "fs");
    EXPECT_EQ(refused([&] { noiseBandwidth("hamming", 8, 1.0); }), "window");
}

TEST_F(ApiSpectralTest, NoiseBandwidthIsTheOneOfTheSpectrum) {
    const std::vector<double> x = {1, 3, -2, 5, 0, 4, -1, 2, 7};
    for (const char* window : {"rectangular", "hann", "flattop", "blackmanharris", "kaiser"}) {
        SpectrumOptions options;
        options.window = window;
        EXPECT_EQ(noiseBandwidth(window, 9, 48000.0), spectrum(x, 48000.0, options).noiseBandwidth) << window;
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
    EXPECT_EQ(s.noiseBandwidth, 1.0);
}

// Each thread keeps the transform of its last segment length for the next
// spectrum: spectra of lengths taken in turn (a kept transform reused, one
// replaced, a chirp length that is never kept) on several threads at once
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

}  // namespace
}  // namespace quillet::test
