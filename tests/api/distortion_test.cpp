// harmonicDistortion(), imodDistortion() and distortionFigures(): every
// result in its field, every option in its place, refused options named.
#include <cmath>
#include <functional>

#include "quillet/quillet.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiDistortionTest : public LeakCheckedTest {};

// The alternating floor with the given bins set (0-based).
std::vector<double> floorWith(size_t n, std::initializer_list<std::pair<size_t, double>> bins) {
    // Even bins hold 0.125 and odd bins 0.0625, so neighbouring floor bins are never equal. The
    // given bins are written last and replace the floor; an index of n or more would write past
    // the vector.
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i) y[i] = i % 2 == 0 ? 0.125 : 0.0625;
    for (const auto& [i, v] : bins) y[i] = v;
    return y;
}

// Bin i lies at frequency i, so the bin numbers in these tests can be read as frequencies and the
// bin width is 1.
std::vector<double> ramp(size_t n) {
    std::vector<double> f(n);
    for (size_t i = 0; i < n; ++i) f[i] = static_cast<double>(i);
    return f;
}

TEST_F(ApiDistortionTest, HarmonicsFillEachFieldAndPassEachOption) {
    const std::vector<double> f = ramp(20);
    const std::vector<double> y = floorWith(20, {{0, 0.25}, {4, 8}, {8, 0.5}, {12, 0.25}});
    HarmonicOptions options;
    // The fundamental is at 4, so the fifth harmonic would be at 20, past the last bin at 19. Its
    // slot stays in each vector as NaN, and since NaN never equals itself the vectors go through
    // bitsEqual.
    options.nHarmonics = 5;
    const Harmonics h = harmonicDistortion(y, f, 1.0, options);
    EXPECT_TRUE(bitsEqual({8, 0.5, 0.25, 0.125, NAN}, h.powers));
    EXPECT_TRUE(bitsEqual({8, 0.5, 0.25, 0.125, NAN}, h.displayValues));
    EXPECT_TRUE(bitsEqual({4, 8, 12, 16, NAN}, h.frequencies));
    // The harmonic total leaves out the fundamental: 0.5 + 0.25 + 0.125 = 0.875. The noise equals
    // 0.125 * 19.5, the even-bin floor level times a width ending half a bin past bin 19. The
    // largest spur is the second harmonic, so harmonics count as spurs.
    EXPECT_TRUE(bitsEqual({0.875, 2.4375, 0.5}, {h.totalHarmonicPower, h.noisePower, h.maxSpurPower}));

    // Powers per rbw, shown in dB, two-sided (here: nothing negative to drop,
    // DC not doubled).
    options.form = SpectrumForm{true, true, true};
    options.nHarmonics = 2;
    const Harmonics d = harmonicDistortion(y, f, 2.0, options);
    // The entry point takes f before y, the reverse of harmonicDistortion, then rbw, the three
    // form flags and the harmonic count as a double. Its six results serve as the expected values,
    // so this part checks how arguments and results are passed on, not the figures themselves.
    const std::vector<Value> raw = quillet::call("HarmonicDistortion", {f, y, 2.0, true, true, true, 2.0}, 6);
    EXPECT_TRUE(bitsEqual(raw[0].numbers, d.powers));
    EXPECT_TRUE(bitsEqual(raw[1].numbers, d.displayValues));
    EXPECT_TRUE(bitsEqual(raw[2].numbers, d.frequencies));
    EXPECT_TRUE(bitsEqual({scalarOf(raw[3]), scalarOf(raw[4]), scalarOf(raw[5])},
                          {d.totalHarmonicPower, d.noisePower, d.maxSpurPower}));
}

TEST_F(ApiDistortionTest, IntermodulationFillsEachField) {
    const std::vector<double> f = ramp(30);
    // The tones are at 10 and 14, which puts the third-order products at 2 * 10 - 14 = 6 and 2 *
    // 14 - 10 = 18. Results come in the order lower tone, upper tone, lower product, upper
    // product.
    const std::vector<double> y = floorWith(30, {{10, 4}, {14, 8}, {6, 0.25}, {18, 0.5}});
    const Intermodulation m = imodDistortion(y, f, 1.0);
    const double db[] = {std::log10(4.0) * 10, std::log10(8.0) * 10, std::log10(0.25) * 10, std::log10(0.5) * 10};
    EXPECT_TRUE(bitsEqual({db[0], db[1], db[2], db[3]}, {m.powersDb.begin(), m.powersDb.end()}));
    EXPECT_TRUE(bitsEqual({4, 8, 0.25, 0.5}, {m.displayValues.begin(), m.displayValues.end()}));
    EXPECT_TRUE(bitsEqual({10, 14, 6, 18}, {m.frequencies.begin(), m.frequencies.end()}));
    // Each intercept adds half the gap between one tone and the product on the far side to the
    // other tone's level. Upper: (6.02 + 3.01) / 2 + 9.03, about 13.55 dB. The comparison is bit
    // for bit, so the operations must keep the order used here.
    EXPECT_TRUE(bitsEqual({(db[0] - db[3]) * 0.5 + db[1], (db[1] - db[2]) * 0.5 + db[0]}, {m.toiUpper, m.toiLower}));
}

TEST_F(ApiDistortionTest, FiguresFromThePowers) {
    // The harmonic total, 0.03, differs from the one listed harmonic, 0.02, so a thd summed from
    // the powers instead of read from the total would fail. The powers give snr 30 dB, sfdr 20 dB,
    // sinad about 17.96 dB and enob about 2.69.
    Harmonics h{{2.0, 0.02}, {}, {}, 0.03, 0.002, 0.02};
    const DistortionFigures d = distortionFigures(h);
    EXPECT_EQ(d.thd, 10 * std::log10(0.03 / 2.0));
    EXPECT_EQ(d.snr, 10 * std::log10(2.0 / 0.002));
    EXPECT_EQ(d.sinad, 10 * std::log10(2.0 / (0.002 + 0.03)));
    EXPECT_EQ(d.sfdr, 10 * std::log10(2.0 / 0.02));
    EXPECT_EQ(d.enob, (d.sinad - 1.76) / 6.02);
    // With no powers there is no fundamental to divide by, and the result is NaN rather than a
    // read of an empty vector.
    EXPECT_TRUE(std::isnan(distortionFigures(Harmonics{}).thd));
}

TEST_F(ApiDistortionTest, RefusedOptionsAreNamed) {
    const std::vector<double> f = ramp(8), y = floorWith(8, {{3, 5}});
    const struct {
        double rbw;
        // 64 bits wide, so that 2147483648, one above the accepted range, reaches the check
        // without wrapping.
        std::int64_t nHarmonics;
        // The key is spelled in snake case, n_harmonics, while the message uses the C++ field
        // name, nHarmonics.
        const char* key;
        const char* message;
    } cases[] = {
        {NAN, 6, "rbw", "rbw must be a number, not NaN"},
        {0, 6, "rbw", "rbw must be a positive finite number"},
        {-2, 6, "rbw", "rbw must be a positive finite number"},
        {INFINITY, 6, "rbw", "rbw must be a positive finite number"},
        {1, 0, "n_harmonics", "nHarmonics must be from 1 to 2147483647, not 0"},
        {1, 2147483648, "n_harmonics", "nHarmonics must be from 1 to 2147483647, not 2147483648"},
    };
    for (const auto& c : cases) {
        HarmonicOptions options;
        options.nHarmonics = c.nHarmonics;
        try {
            harmonicDistortion(y, f, c.rbw, options);
            ADD_FAILURE() << c.key << " accepted";
        } catch (const OptionError& error) {
            EXPECT_EQ(error.key(), c.key);
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_THROW(imodDistortion(y, f, NAN), OptionError);
    // Two values against eight: f and y must have equal lengths, and a mismatch is refused
    // whichever of them is short.
    EXPECT_THROW(harmonicDistortion({1, 2}, f, 1.0), OptionError);
    EXPECT_THROW(imodDistortion(y, {1, 2}, 1.0), OptionError);
}

// The spectrum is refused before the call, naming the first bad bin with its
// frequency: a NaN gave NaN and infinite figures without a word, a negative
// linear value the host's log10 domain error, an empty f its index error.
// In dB a negative level is a power below 1 and -inf a power of 0.
struct DistortionRefusal {
    // Also becomes the test's name suffix, so it must be unique among the cases and hold only
    // characters GoogleTest accepts in names.
    const char* what;
    std::vector<double> f;
    std::vector<double> y;
    // Selects which rule applies to y: linear values must be finite and at least 0, dB levels must
    // be below inf.
    bool db;
    const char* key;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the struct's namespace.
void PrintTo(const DistortionRefusal& refusal, std::ostream* out) { *out << refusal.what; }

// The leak-checked base is already a GoogleTest fixture, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ApiDistortionRefusalTest : public LeakCheckedTest, public ::testing::WithParamInterface<DistortionRefusal> {};

TEST_P(ApiDistortionRefusalTest, NamesTheArgumentAndWhyInBothMeasurements) {
    const DistortionRefusal& c = GetParam();
    HarmonicOptions harmonic;
    harmonic.form.db = c.db;
    // Both measurements must give the same key and message for a case. The lambdas hold references
    // to c and harmonic, which outlive the loop.
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { harmonicDistortion(c.y, c.f, 1.0, harmonic); }, [&] { imodDistortion(c.y, c.f, 1.0, harmonic.form); }}) {
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const OptionError& error) {
            EXPECT_EQ(error.key(), c.key);
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Works on its own copy, so the shared kRamp and kTones stay unchanged. The index is not checked
// and must be within the vector.
std::vector<double> with(std::vector<double> values, size_t i, double value) {
    values[i] = value;
    return values;
}

const std::vector<double> kRamp = ramp(30);
// Bin 17, which the bad-value cases overwrite, is plain floor here, neither tone nor product: a
// bad value must be refused wherever it lies in the spectrum.
const std::vector<double> kTones = floorWith(30, {{10, 4}, {14, 8}, {6, 0.25}, {18, 0.5}});

INSTANTIATE_TEST_SUITE_P(
    Cases, ApiDistortionRefusalTest,
    ::testing::Values(
        DistortionRefusal{"NanBin", kRamp, with(kTones, 17, NAN), false, "y",
                          "y must hold finite numbers of at least 0 only: y[17] (f = 17) is nan"},
        DistortionRefusal{"NegativeBin", kRamp, with(kTones, 17, -0.5), false, "y",
                          "y must hold finite numbers of at least 0 only: y[17] (f = 17) is negative (-0.5)"},
        DistortionRefusal{"InfiniteBin", kRamp, with(kTones, 17, INFINITY), false, "y",
                          "y must hold finite numbers of at least 0 only: y[17] (f = 17) is inf"},
        DistortionRefusal{"NanLevel", kRamp, with(std::vector<double>(30, -40.0), 17, NAN), true, "y",
                          "y must hold numbers below inf only (dB; -inf is a power of 0): y[17] (f = 17) is nan"},
        DistortionRefusal{"InfiniteLevel", kRamp, with(std::vector<double>(30, -40.0), 17, INFINITY), true, "y",
                          "y must hold numbers below inf only (dB; -inf is a power of 0): y[17] (f = 17) is inf"},
        DistortionRefusal{"NanFrequency", with(kRamp, 3, NAN), kTones, false, "f",
                          "f must hold finite frequencies only: f[3] is nan"},
        DistortionRefusal{"NoBin", {}, {}, false, "f", "f must hold at least one bin"}),
    [](const ::testing::TestParamInfo<DistortionRefusal>& param) { return std::string(param.param.what); });

// Levels in dB below 0 and at -inf are powers: measured as the entry point
// measures them.
TEST_F(ApiDistortionTest, LevelsInDecibelsBelowZeroAreMeasured) {
    // The lowest level, -inf, sits at bin 5, beside the lower product at bin 6. Linear input would
    // be refused for any of these negative values.
    std::vector<double> levels(30, -40.0);
    levels[10] = -3;
    levels[14] = 0;
    levels[5] = -INFINITY;
    const Intermodulation m = imodDistortion(levels, kRamp, 1.0, SpectrumForm{false, true, false});
    // Again f goes before levels, and the entry point's own first output is the expected value.
    const std::vector<Value> raw = quillet::call("ImodDistortion", {kRamp, levels, 1.0, false, true, false}, 5);
    EXPECT_TRUE(bitsEqual(raw[0].numbers, {m.powersDb.begin(), m.powersDb.end()}));
}

// DC clears bins 0 and 1 (the walk goes on over equal zeros), the
// fundamental at 2 clears 0 to 3; the residual is bins 4 to 9.
TEST_F(ApiDistortionTest, BandDistortionIntegratesTheResidualInTheBand) {
    const std::vector<double> f = ramp(10);
    const std::vector<double> y = {0, 0, 8, 0, 0.25, 0.5, 0.25, 0.5, 0.25, 0.5};
    BandDistortionOptions options;
    // Each bin spans half a bin width to either side of its frequency. The band therefore starts
    // at the lower edge of bin 5 and ends in the middle of bin 8, which counts by half.
    options.band = {4.5, 8};
    options.fullScale = 4.0;
    const BandDistortion b = bandDistortion(y, f, 1.0, options);
    EXPECT_EQ(b.fundamentalPower, 8.0);
    EXPECT_EQ(b.residualPower, 0.5 + 0.25 + 0.5 + 0.125);  // bins 5 to 7, half of bin 8
    EXPECT_TRUE(bitsEqual({4.5, 8}, {b.bandLow, b.bandHigh}));
    EXPECT_DOUBLE_EQ(b.thdN, 10 * std::log10(1.375 / 8));
    // The denominator is fundamental plus residual, 8 + 1.375 = 9.375, where thdN divides by the
    // fundamental alone.
    EXPECT_DOUBLE_EQ(b.thdNR, 10 * std::log10(1.375 / 9.375));
    EXPECT_DOUBLE_EQ(b.thdNPercent, 100 * std::sqrt(1.375 / 8));
    EXPECT_EQ(b.bandSinad, -b.thdN);
    // A sine with amplitude 4, the full scale, has power 4 * 4 / 2 = 8, so this fundamental is at
    // 0 dBFS.
    EXPECT_DOUBLE_EQ(b.fundamentalDbfs, 10 * std::log10(8.0 / 8.0));

    // An infinite upper limit is cut to 9.5, the upper edge of the last bin, and the reported band
    // shows the limits really used.
    options.band = {0, INFINITY};
    EXPECT_TRUE(bitsEqual({0, 9.5}, {bandDistortion(y, f, 1.0, options).bandLow,
                                     bandDistortion(y, f, 1.0, options).bandHigh}));
    const BandDistortion outside = bandDistortion(y, f, 1.0);  // 20 Hz - 20 kHz: beyond the last bin
    EXPECT_TRUE(std::isnan(outside.bandLow) && std::isnan(outside.residualPower) && std::isnan(outside.thdN));
    EXPECT_TRUE(std::isnan(outside.fundamentalDbfs));
}

TEST_F(ApiDistortionTest, AWeightingIsOneAtOneKilohertzAndZeroAtDc) {
    // Compared exactly, so a gain merely close to 1 at 1 kHz, as a rounded dB offset would give,
    // fails.
    EXPECT_EQ(aWeighting(1000.0), 1.0);
    EXPECT_EQ(aWeighting(0.0), 0.0);
}

TEST_F(ApiDistortionTest, BandDistortionNamesTheOptionItRefuses) {
    const std::vector<double> f = ramp(20);
    const std::vector<double> y = floorWith(20, {{4, 8}});
    const struct {
        // Changes one option from its default, so the refusal can be traced to that option. A band
        // needs a finite lower limit below its upper one, and the nested harmonic count is
        // reported under its plain key.
        std::function<void(BandDistortionOptions&)> set;
        const char* key;
    } refused[] = {
        {[](BandDistortionOptions& o) { o.band = {NAN, 10}; }, "band"},
        {[](BandDistortionOptions& o) { o.band = {5, 5}; }, "band"},
        {[](BandDistortionOptions& o) { o.band = {-INFINITY, 5}; }, "band"},
        {[](BandDistortionOptions& o) { o.weighting = "a"; }, "weighting"},
        {[](BandDistortionOptions& o) { o.fullScale = -1.0; }, "full_scale"},
        {[](BandDistortionOptions& o) { o.harmonics.nHarmonics = 0; }, "n_harmonics"},
    };
    for (const auto& r : refused) {
        BandDistortionOptions options;
        r.set(options);
        try {
            bandDistortion(y, f, 1.0, options);
            ADD_FAILURE() << r.key << " passed";
        } catch (const OptionError& e) {
            EXPECT_EQ(e.key(), r.key);
        }
    }
}

}  // namespace
}  // namespace quillet::test
