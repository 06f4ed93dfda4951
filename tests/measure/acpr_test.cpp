// ACPR end to end through the gateway: the main channel and the adjacent
// channels at each offset, rectangular or weighted by a Gaussian or root-
// raised-cosine filter, as decibels; the checks of nOffsets and the domain
// error of a negative power.
#include <cmath>
#include <random>
#include <vector>

#include "host/host_messages.h"
#include "measure/spectral_model.h"
#include "measure/src/acpr/acpr_steps.h"
#include "runtime/message_ids.h"
#include "support/kernel_harness.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;
constexpr double kInf = INFINITY;
constexpr double kPi = 3.141592653589793;

class AcprTest : public LeakCheckedTest {};

struct AcprInput {
    std::vector<double> Pxx, f;
    double chanCtr;
    std::vector<double> offsets;
    double nOffsets, adjWidth, filtShape, filtCoeff, chanWidth;
};

std::vector<ArrayPtr> acprArgs(const AcprInput& in) {
    std::vector<ArrayPtr> args;
    args.push_back(col(in.Pxx));
    args.push_back(col(in.f));
    args.push_back(scalar(in.chanCtr));
    args.push_back(col(in.offsets));
    for (double v : {in.nOffsets, in.adjWidth, in.filtShape, in.filtCoeff, in.chanWidth}) args.push_back(scalar(v));
    return args;
}

struct AcprResult {
    double mainPowerDb;
    std::vector<int32_t> dims;
    std::vector<double> acprDb;  // column-major
};

AcprResult acpr(const AcprInput& in) {
    const auto r = call("ACPR", acprArgs(in), 2);
    EXPECT_EQ(host::arrayDims(r[0].get()), (std::vector<int32_t>{1, 1}));
    return AcprResult{host::doubleValues(r[0].get())[0], host::arrayDims(r[1].get()), host::doubleValues(r[1].get())};
}

// The responses written out from their formulas.
double gaussian(double x, double BT, double W) {
    const double q = (x * (0.5887050112577373 / BT)) / W;
    return std::exp(-(q * q));
}
double rootRaisedCosine(double x, double beta, double W) {
    const double ax = std::fabs(x);
    if (ax >= (beta + 1) * (W * 0.5)) return 0.0;
    if (ax <= (W * 0.5) * (1 - beta)) return 1.0;
    return std::cos(((ax + ax) / W - (1 - beta)) * (kPi / (beta * 4)));
}

// The reference steps: every bin of a fresh copy weighted by H squared, then
// the plain band power, for each channel; the ratios as decibels.
double modelChannel(const AcprInput& in, double fc, double bw) {
    std::vector<double> P = in.Pxx;
    if (in.filtShape == 2 || in.filtShape == 3) {
        for (size_t i = 0; i < P.size(); ++i) {
            const double H = in.filtShape == 2 ? gaussian(in.f[i] - fc, in.filtCoeff, in.chanWidth)
                                               : rootRaisedCosine(in.f[i] - fc, in.filtCoeff, in.chanWidth);
            P[i] = (H * H) * P[i];
        }
    }
    return modelBand(P, in.f, fc - bw * 0.5, bw * 0.5 + fc).chanPower;
}

AcprResult modelAcpr(const AcprInput& in) {
    const int rows = static_cast<int>(in.nOffsets);
    AcprResult out{0, {rows, 2}, std::vector<double>(2 * rows)};
    const double P0 = modelChannel(in, in.chanCtr, in.chanWidth);
    for (int k = 0; k < rows; ++k) {
        out.acprDb[k] = std::log10(modelChannel(in, in.chanCtr - in.offsets[k], in.adjWidth) / P0) * 10;
        out.acprDb[rows + k] = std::log10(modelChannel(in, in.chanCtr + in.offsets[k], in.adjWidth) / P0) * 10;
    }
    out.mainPowerDb = std::log10(P0) * 10;
    return out;
}

void expectSame(const AcprResult& expected, const AcprResult& actual, const std::string& label) {
    EXPECT_TRUE(bitsEqual({expected.mainPowerDb}, {actual.mainPowerDb})) << label;
    EXPECT_EQ(expected.dims, actual.dims) << label;
    EXPECT_TRUE(bitsEqual(expected.acprDb, actual.acprDb)) << label;
}

// A spectrum of 201 bins from -10 to 10 with a peak around 0.
AcprInput spectrum(double shape, double coeff) {
    AcprInput in{{}, {}, 0.3, {2.5, 4, 6.25, 1}, 4, 1.5, shape, coeff, 2};
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i <= 200; ++i) {
        in.f.push_back(-10 + i * 0.1);
        in.Pxx.push_back(std::exp(-in.f.back() * in.f.back()) + 1e-3 * unit(random));
    }
    return in;
}

TEST_F(AcprTest, EveryFilterMatchesTheFullyWeightedSteps) {
    struct Case {
        double shape, coeff;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, "no filter"},         {1, 0.5, "code 1: none"},   {2.5, 0.5, "code 2.5: none"},
        {2, 1, "Gaussian BT 1"},     {2, 0.3, "Gaussian BT 0.3"}, {3, 0.5, "root raised cosine 0.5"},
        {3, 0.22, "rrc 0.22"},       {3, 0, "rrc 0"},             {3, -0.5, "rrc -0.5"},
        {3, 1, "rrc 1"},
    };
    for (const Case& c : cases) {
        const AcprInput in = spectrum(c.shape, c.coeff);
        expectSame(modelAcpr(in), acpr(in), c.label);
    }
    // The rectangular result is that of integrating Pxx directly.
    const AcprInput in = spectrum(0, 0);
    EXPECT_TRUE(bitsEqual({std::log10(modelBand(in.Pxx, in.f, 0.3 - 2 * 0.5, 2 * 0.5 + 0.3).chanPower) * 10},
                          {acpr(in).mainPowerDb}));
}

TEST_F(AcprTest, ResponsesAtTheBandEdges) {
    struct Case {
        double beta;
        std::vector<double> x, H;
    };
    const double transition = std::cos(((0.5 + 0.5) / 1.0 - (1 - 0.5)) * (kPi / (0.5 * 4)));
    const Case cases[] = {
        // Pass edge 0.25 and stop edge 0.75 both inclusive.
        {0.5, {0, 0.25, -0.25, 0.5, -0.5, 0.75, -0.75, 1, kNaN}, {1, 1, 1, transition, transition, 0, 0, 0, kNaN}},
        // beta 0: |x| = 0.5 meets both tests and gets 0; no transition band.
        {0, {0.4999, 0.5, -0.5, 0.6}, {1, 0, 0, 0}},
        // beta < 0: where both tests hold, 0.
        {-0.5, {0.2, 0.25, 0.5, 0.75, 0.8}, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<double> H = c.x;
        rrcFreqResp(H.data(), static_cast<int32_t>(H.size()), c.beta, 1.0);
        EXPECT_TRUE(bitsEqual(c.H, H)) << "beta " << c.beta;
    }
    EXPECT_NEAR(transition * transition, 0.5, 1e-15);

    // Gaussian: half power at |x| = BT * W.
    std::vector<double> x = {-2, -1, 0, 1, 3};
    std::vector<double> expected;
    for (double v : x) expected.push_back(gaussian(v, 1, 2));
    gaussFreqResp(x.data(), 5, 1.0, 2.0);
    EXPECT_TRUE(bitsEqual(expected, x));
    EXPECT_NEAR(x[0] * x[0], 0.5, 1e-15);
    EXPECT_EQ(x[2], 1.0);
}

TEST_F(AcprTest, UnmeasurableAndZeroPowers) {
    AcprInput in = spectrum(0, 0);
    // A main channel wider than the spectrum: everything NaN.
    in.chanWidth = 30;
    AcprResult r = acpr(in);
    EXPECT_TRUE(std::isnan(r.mainPowerDb));
    for (double v : r.acprDb) EXPECT_TRUE(std::isnan(v));

    // One adjacent channel partly outside: only its entry is NaN.
    in = spectrum(2, 1);
    in.offsets = {2, 9.8};
    in.nOffsets = 2;
    r = acpr(in);
    expectSame(modelAcpr(in), r, "partly outside");
    EXPECT_TRUE(std::isnan(r.acprDb[1]) && std::isnan(r.acprDb[3]));
    EXPECT_TRUE(std::isfinite(r.acprDb[0]) && std::isfinite(r.acprDb[2]));

    // Main power 0: +Inf over a positive adjacent power, NaN over 0; -Inf dB main.
    const AcprInput zeroMain{{0, 0, 0, 1, 1, 0, 0}, {0, 1, 2, 3, 4, 5, 6}, 1, {3, 1}, 2, 1, 0, 0, 1};
    r = acpr(zeroMain);
    EXPECT_TRUE(bitsEqual({-kInf}, {r.mainPowerDb}));
    EXPECT_TRUE(bitsEqual({kNaN, kNaN, kInf, kNaN}, r.acprDb));

    // No offsets: a 0 x 2 matrix, only the main channel measured.
    in = spectrum(3, 0.5);
    in.nOffsets = 0;
    r = acpr(in);
    EXPECT_EQ(r.dims, (std::vector<int32_t>{0, 2}));
    expectSame(modelAcpr(in), r, "no offsets");
}

void expectError(const AcprInput& in, const char* identifier, const std::vector<host::MessageValue>& arguments,
                 const std::string& label) {
    const host::ErrorReport report = callError("ACPR", acprArgs(in), 2);
    EXPECT_EQ(report.identifier, identifier) << label;
    if (!arguments.empty()) {
        EXPECT_EQ(report.arguments, arguments) << label;
    }
}

TEST_F(AcprTest, OffsetCountChecksInOrder) {
    struct Case {
        double nOffsets;
        const char* identifier;
        const char* label;
    };
    const Case cases[] = {
        {-1, host::id::Negative, "negative"},
        {-0.5, host::id::Negative, "negative fraction: the sign first"},
        {kNaN, host::id::Negative, "NaN"},
        {1.5, host::id::NonInteger, "fraction"},
        {2147483648.0, host::id::NonInteger, "beyond 32 bits"},
        {kInf, host::id::NonInteger, "infinite"},
        // Whole and within 32 bits, but nOffsets x 2 is not.
        {2147483647.0, host::id::SizeOverflow, "largest int32"},
        {1073741824.0, host::id::SizeOverflow, "2^30"},
        {5, host::id::IndexOutOfRange, "more than the offsets"},
    };
    for (const Case& c : cases) {
        AcprInput in = spectrum(0, 0);
        in.nOffsets = c.nOffsets;
        expectError(in, c.identifier, {}, c.label);
    }
    AcprInput in = spectrum(0, 0);
    in.nOffsets = 5;
    expectError(in, host::id::IndexOutOfRange, {5, 1, 4}, "index arguments");
}

TEST_F(AcprTest, NegativePowersRaiseTheDomainErrorWhereTheStepsReachThem) {
    const std::vector<double> f = {0, 1, 2, 3, 4, 5, 6};
    const std::vector<host::MessageValue> log10Arg = {std::string("log10")};
    // A negative adjacent density: the ratio is negative.
    expectError({{1, 1, 1, 1, -1, 1, 1}, f, 3, {1}, 1, 1, 0, 0, 1}, msg::ElFunDomainError, log10Arg, "ratio");
    // A negative main power with no offsets: after the (empty) loop.
    expectError({{1, 1, 1, -1, 1, 1, 1}, f, 3, {}, 0, 1, 0, 0, 1}, msg::ElFunDomainError, log10Arg, "main");
    // The main check comes after the loop: a missing offset is reported first.
    expectError({{1, 1, 1, -1, 1, 1, 1}, f, 3, {}, 1, 1, 0, 0, 1}, host::id::IndexOutOfRange, {1, 1, 0},
                "missing offset first");
    // Negative main and adjacent powers: the ratios are positive and pass,
    // and the main power's own check stops the call.
    expectError({{1, 1, -1, -1, -1, 1, 1}, f, 3, {1}, 1, 1, 0, 0, 1}, msg::ElFunDomainError, log10Arg,
                "negative main after positive ratios");
}

// A zero-width main channel has a power at the level of rounding, of either
// sign (f = 0, 0.1, ..., 2: w and the edges are not exact); the main power's
// domain check reports a negative one, a positive one is measured.
TEST_F(AcprTest, ZeroWidthMainChannelIsRoundingLevelOfEitherSign) {
    std::vector<double> f, Pxx;
    for (int i = 0; i <= 20; ++i) {
        f.push_back(i * 0.1);
        Pxx.push_back(1);
    }
    const auto mainPower = [&](double centre) { return modelBand(Pxx, f, centre - 0 * 0.5, 0 * 0.5 + centre).chanPower; };
    ASSERT_GT(mainPower(0.3), 0.0);
    ASSERT_LT(mainPower(0.46), 0.0);
    const AcprInput positive{Pxx, f, 0.3, {0.5}, 1, 0.2, 0, 0, 0};
    expectSame(modelAcpr(positive), acpr(positive), "positive");
    // Without offsets only the main power's own check can stop the call.
    expectError({Pxx, f, 0.46, {}, 0, 0.2, 0, 0, 0}, msg::ElFunDomainError, {std::string("log10")}, "negative");
}

TEST_F(AcprTest, FilterNeedsDensityAndFrequenciesOfOneLength) {
    AcprInput in = spectrum(2, 1);
    in.Pxx.pop_back();
    expectError(in, host::id::SizeMismatch, {}, "Gaussian, Pxx shorter");
    in = spectrum(3, 0.5);
    in.Pxx.push_back(1);
    expectError(in, host::id::SizeMismatch, {}, "rrc, Pxx longer");
    // Without a filter a longer Pxx is fine and its extra values unread.
    in = spectrum(1, 0.5);
    AcprInput longer = in;
    longer.Pxx.push_back(kNaN);
    expectSame(acpr(in), acpr(longer), "no filter, longer Pxx");
}

}  // namespace
}  // namespace quillet::test
