// channelPower(), obw(), acpr() and spectrum(): results in their fields,
// 0-based bin indices, the ratio rows split by side, options checked by name.
#include <cmath>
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
    const ChannelPower none = channelPower(kOnes, kFourBins, 2, 1);
    EXPECT_TRUE(std::isnan(none.power) && std::isnan(none.lowExcess) && std::isnan(none.highExcess));
    EXPECT_FALSE(none.lowerIndex || none.upperIndex);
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
