// Every spectral function takes the values first and the frequencies second,
// or a Spectrum in their place. Frequencies that do not increase are
// refused by name, which is how values and frequencies given the other way
// round show: before, channelPower(s.f, s.pxx, ...) gave NaN and
// harmonicDistortion's old order a fundamental at a "frequency" of a density.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// One synthetic two-tone record is turned into a spectrum once, and the tests feed its arrays to
// the spectral functions. The first group hands the arrays over swapped and expects an OptionError
// with the key f. A separate test checks the full wording of that refusal on four-bin arrays. The
// last group makes each call two ways, with a Spectrum and with its two arrays, flattens both
// results to vectors of doubles and compares their bits. Calls sit in the parameter tables as
// lambdas, so the shared spectrum is built when a test runs, not while the tables are.
constexpr double kRate = 8000.0;

// Two tones (1000 Hz and 1300 Hz) through a weak cubic, over a deterministic
// floor: tones, harmonics and products for every function to find.
Spectrum twoToneSpectrum() {
    // 1024 samples at 8000 Hz resolve 8000 / 1024 = 7.8125 Hz: 1000 Hz falls exactly on bin 128,
    // while 1300 Hz lies between bins, at 166.4.
    std::vector<double> x(1024);
    unsigned state = 12345;
    for (size_t n = 0; n < x.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double tones = std::sin(2 * M_PI * 1000 * t) + 0.7 * std::sin(2 * M_PI * 1300 * t);
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run. The
        // upper bits, scaled to 0 ... 1 and centred, give a floor within 5e-5 of zero.
        state = state * 1103515245u + 12345u;
        // The cube adds third harmonics at 3000 and 3900 Hz and close products at 2 x 1000 - 1300
        // = 700 and 2 x 1300 - 1000 = 1600 Hz. All stay below the 4000 Hz limit, so none folds
        // back.
        x[n] = tones + 0.01 * tones * tones * tones + 1e-4 * (static_cast<double>(state >> 16) / 65536.0 - 0.5);
    }
    return spectrum(x, kRate);
}

// Made on first use, inside a test.
const Spectrum &s() {
    static const Spectrum made = twoToneSpectrum();
    return made;
}

const std::vector<double> &levelsInDecibels() {
    static const std::vector<double> db = [] {
        std::vector<double> out(s().pxx.size());
        // A density of exactly 0 would become minus infinity here; the record's noise keeps the
        // bins away from that.
        for (size_t i = 0; i < out.size(); ++i) out[i] = 10 * std::log10(s().pxx[i]);
        return out;
    }();
    return db;
}

struct SwappedCall {
    const char *what;
    // Holds the call unevaluated, so that its exception is thrown inside the test's try block and
    // not while the table is built.
    std::function<void()> call;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const SwappedCall &c, std::ostream *out) { *out << c.what; }

class SwappedSpectrumTest : public ::testing::Test, public ::testing::WithParamInterface<SwappedCall> {};

TEST_P(SwappedSpectrumTest, IsRefusedNamingTheFrequencies) {
    try {
        GetParam().call();
        ADD_FAILURE() << "accepted";
    } catch (const OptionError &error) {
        EXPECT_EQ(error.key(), "f");
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest of
        // the message names a bin and its values, which depend on the record.
        EXPECT_EQ(std::string(error.what()).rfind("f must increase from bin to bin", 0), 0u) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFunction, SwappedSpectrumTest,
    ::testing::Values(
        SwappedCall{"ChannelPower", [] { channelPower(s().f, s().pxx, 900, 1100); }},
        SwappedCall{"Obw", [] { obw(s().f, s().pxx, 900, 1100); }},
        SwappedCall{"Acpr", [] { acpr(s().f, s().pxx, 1000, {300}, 100, 100); }},
        SwappedCall{"HarmonicDistortion", [] { harmonicDistortion(s().f, s().pxx, s().rbw); }},
        SwappedCall{
            "HarmonicDistortionInDecibels",
            [] {
                // Levels in decibels may be negative, which a frequency may be too, so it is their
                // rise and fall from bin to bin that must cause the refusal.
                harmonicDistortion(s().f, levelsInDecibels(), s().rbw, HarmonicOptions{{false, true, false}, 6});
            }},
        SwappedCall{"ImodDistortion", [] { imodDistortion(s().f, s().pxx, s().rbw); }},
        SwappedCall{"ImodDistortionInDecibels",
                    [] {
                        imodDistortion(s().f, levelsInDecibels(), s().rbw, SpectrumForm{false, true, false});
                    }},
        SwappedCall{"BandDistortion", [] { bandDistortion(s().f, s().pxx, s().rbw); }},
        SwappedCall{"TwoToneFigures", [] { twoToneFigures(s().f, s().pxx, s().rbw); }}),
    [](const ::testing::TestParamInfo<SwappedCall> &param) { return std::string(param.param.what); });

// The message names the first bin out of order, equal frequencies included
// (a bin width of 0 is no spectrum).
TEST(SpectrumFrequencies, TheFirstBinOutOfOrderIsNamed) {
    // In the first case the bad bin, f[3], lies after the bins around the band 0.5 ... 1.5, so the
    // order of the whole array has to be checked. In the last case each step falls, and the
    // earliest, at f[1], is the one reported.
    const struct {
        std::vector<double> f;
        const char *message;
    } cases[] = {
        {{0, 1, 2, 1.5},
         "f must increase from bin to bin (the values come first, the "
         "frequencies second): "
         "f[3] = 1.5 is not above f[2] = 2"},
        {{0, 1, 1, 3},
         "f must increase from bin to bin (the values come first, the "
         "frequencies second): "
         "f[2] = 1 is not above f[1] = 1"},
        {{3, 2, 1, 0},
         "f must increase from bin to bin (the values come first, the "
         "frequencies second): "
         "f[1] = 2 is not above f[0] = 3"},
    };
    for (const auto &c : cases) {
        try {
            // Four equal positive densities and a valid band leave the frequencies as the only
            // thing to refuse.
            channelPower({1, 1, 1, 1}, c.f, 0.5, 1.5);
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const OptionError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// A Spectrum in place of (pxx, f) gives the results of its two arrays, bit
// for bit.
struct SpectrumFirstCase {
    const char *what;
    std::function<std::vector<double>()> withSpectrum;
    std::function<std::vector<double>()> withArrays;
};

void PrintTo(const SpectrumFirstCase &c, std::ostream *out) { *out << c.what; }

class SpectrumFirstTest : public ::testing::Test, public ::testing::WithParamInterface<SpectrumFirstCase> {};

TEST_P(SpectrumFirstTest, EqualsTheCallWithItsArrays) {
    const std::vector<double> expected = GetParam().withArrays();
    EXPECT_TRUE(bitsEqual(expected, GetParam().withSpectrum()));
    // Two NaN results could agree without anything having been measured, so the leading number
    // must be a real one. Each flat() therefore puts a measured power first, and at() throws if
    // the vector is empty.
    EXPECT_FALSE(std::isnan(expected.at(0)));
}

std::vector<double> flat(const ChannelPower &c) {
    // Bin indices start at 0, so -1 cannot be mistaken for a bin and an absent index still shows
    // up in the comparison.
    return {c.power, static_cast<double>(c.lowerIndex.value_or(-1)), static_cast<double>(c.upperIndex.value_or(-1)),
            c.lowExcess, c.highExcess};
}
std::vector<double> flat(const OccupiedBandwidth &o) { return {o.power, o.fLower, o.fUpper, o.bandwidth}; }
std::vector<double> flat(const Acpr &a) {
    std::vector<double> out = {a.mainPowerDb};
    out.insert(out.end(), a.lowerDb.begin(), a.lowerDb.end());
    out.insert(out.end(), a.upperDb.begin(), a.upperDb.end());
    return out;
}
std::vector<double> flat(const Harmonics &h) {
    std::vector<double> out = h.powers;
    out.insert(out.end(), h.frequencies.begin(), h.frequencies.end());
    out.insert(out.end(), {h.totalHarmonicPower, h.noisePower, h.maxSpurPower});
    return out;
}
std::vector<double> flat(const Intermodulation &m) {
    std::vector<double> out(m.powersDb.begin(), m.powersDb.end());
    out.insert(out.end(), m.frequencies.begin(), m.frequencies.end());
    out.insert(out.end(), {m.toiUpper, m.toiLower});
    return out;
}
std::vector<double> flat(const BandDistortion &b) {
    return {b.fundamentalPower, b.residualPower, b.bandLow, b.bandHigh, b.thdN, b.thd, b.fundamentalDbfs};
}
std::vector<double> flat(const TwoToneFigures &t) {
    // The tones go through an overload declared above, so this function has to stay below it.
    std::vector<double> out = flat(t.tones);
    out.insert(out.end(), t.imd2PowersDb.begin(), t.imd2PowersDb.end());
    out.insert(out.end(), {t.imd2DifferenceDbc, t.imd2SumDbc, t.iip3Upper, t.iip3Lower});
    return out;
}

// These options differ from a plain call, so an overload that dropped them on the way would be
// likely to show in the results. Being at namespace scope, they need no capture in the table's
// lambdas.
const AcprFilterOptions kGaussian{AcprFilter::Gaussian, 0.5};
const HarmonicOptions kThreeOrders{{}, 3};
// Copies kThreeOrders while it is initialized, so it must come after it: constants in one file are
// set up in the order of their definitions.
const BandDistortionOptions kAudioBand{kThreeOrders, {100, 3500}, "A", 1.0};
const TwoToneOptions kGain{{}, 3.0};

// The name generator at the end turns the what field into part of the test name, so it must be
// unique in the table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryFunction, SpectrumFirstTest,
    ::testing::Values(SpectrumFirstCase{"ChannelPower", [] { return flat(channelPower(s(), 900, 1100)); },
                                        [] { return flat(channelPower(s().pxx, s().f, 900, 1100)); }},
                      SpectrumFirstCase{"Obw", [] { return flat(obw(s(), 900, 1400, 90)); },
                                        [] { return flat(obw(s().pxx, s().f, 900, 1400, 90)); }},
                      SpectrumFirstCase{"Acpr",
                                        [] {
                                            // The main channel is 120 Hz wide, 940 ... 1060 Hz,
                                            // and its neighbours 100 Hz. The upper neighbour at
                                            // offset 300 is centred on the 1300 Hz tone, and the
                                            // unequal widths would expose an exchange of the two
                                            // arguments.
                                            return flat(acpr(s(), 1000, {300, 600}, 100, 120, kGaussian));
                                        },
                                        [] {
                                            return flat(acpr(s().pxx, s().f, 1000, {300, 600}, 100, 120, kGaussian));
                                        }},
                      SpectrumFirstCase{"HarmonicDistortion",
                                        [] { return flat(harmonicDistortion(s(), s().rbw, kThreeOrders)); },
                                        [] { return flat(harmonicDistortion(s().pxx, s().f, s().rbw, kThreeOrders)); }},
                      SpectrumFirstCase{"ImodDistortion", [] { return flat(imodDistortion(s(), s().rbw)); },
                                        [] { return flat(imodDistortion(s().pxx, s().f, s().rbw)); }},
                      SpectrumFirstCase{"BandDistortion", [] { return flat(bandDistortion(s(), s().rbw, kAudioBand)); },
                                        [] { return flat(bandDistortion(s().pxx, s().f, s().rbw, kAudioBand)); }},
                      SpectrumFirstCase{"TwoToneFigures", [] { return flat(twoToneFigures(s(), s().rbw, kGain)); },
                                        [] { return flat(twoToneFigures(s().pxx, s().f, s().rbw, kGain)); }},
                      // without an rbw, a Spectrum's own
                      SpectrumFirstCase{"HarmonicDistortionAtItsRbw",
                                        [] { return flat(harmonicDistortion(s(), {}, kThreeOrders)); },
                                        [] { return flat(harmonicDistortion(s().pxx, s().f, s().rbw, kThreeOrders)); }},
                      SpectrumFirstCase{"ImodDistortionAtItsRbw", [] { return flat(imodDistortion(s())); },
                                        [] { return flat(imodDistortion(s().pxx, s().f, s().rbw)); }},
                      SpectrumFirstCase{"BandDistortionAtItsRbw",
                                        [] { return flat(bandDistortion(s(), {}, kAudioBand)); },
                                        [] { return flat(bandDistortion(s().pxx, s().f, s().rbw, kAudioBand)); }},
                      SpectrumFirstCase{"TwoToneFiguresAtItsRbw", [] { return flat(twoToneFigures(s(), {}, kGain)); },
                                        [] { return flat(twoToneFigures(s().pxx, s().f, s().rbw, kGain)); }}),
    [](const ::testing::TestParamInfo<SpectrumFirstCase> &param) { return std::string(param.param.what); });

}  // namespace
}  // namespace quillet::test
