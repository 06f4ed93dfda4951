// OBW end to end through the gateway: the band power of computeChannelPower
// and the two frequencies interpolated on the cumulative power curve.
#include <cmath>
#include <random>
#include <vector>

#include "host/host_messages.h"
#include "measure/spectral_model.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

constexpr double kNaN = NAN;

class ObwTest : public LeakCheckedTest {};

std::vector<ArrayPtr> obwArgs(const std::vector<double>& Pxx, const std::vector<double>& f, double f1, double f2,
                              double pct) {
    std::vector<ArrayPtr> args;
    args.push_back(col(Pxx));
    args.push_back(col(f));
    args.push_back(scalar(f1));
    args.push_back(scalar(f2));
    args.push_back(scalar(pct));
    return args;
}

// chanPower, fLower, fUpper.
std::vector<double> obw(const std::vector<double>& Pxx, const std::vector<double>& f, double f1, double f2,
                        double pct) {
    std::vector<double> values;
    for (const ArrayPtr& r : call("OBW", obwArgs(Pxx, f, f1, f2, pct), 3)) {
        EXPECT_EQ(host::arrayDims(r.get()), (std::vector<int32_t>{1, 1}));
        values.push_back(host::doubleValues(r.get())[0]);
    }
    return values;
}

// The interpolation between (e0, c0) and (e1, c1) at t, in the stated order.
double between(double e0, double c0, double e1, double c1, double t) { return ((e1 - e0) * (t - c0)) / (c1 - c0) + e0; }

// The plain steps: c and e as vectors, the first c(k) > t by a full scan.
std::vector<double> modelObw(const std::vector<double>& Pxx, const std::vector<double>& f, double f1, double f2,
                             double pct) {
    const ModelBand b = modelBand(Pxx, f, f1, f2);
    if (std::isnan(b.chanPower)) return {b.chanPower, kNaN, kNaN};
    std::vector<double> c{0.0 - b.lowExcess}, e{f[b.idx1 - 1] - b.h};
    for (size_t k = 0; k < b.R.size(); ++k) {
        c.push_back(b.w * b.R[k] - b.lowExcess);
        e.push_back(f[b.idx1 - 1 + k] + b.h);
    }
    auto interp = [&](double t) {
        size_t k = c.size();
        for (size_t i = c.size(); i-- > 0;)
            if (c[i] > t) k = i;
        return k == 0 || k == c.size() ? kNaN : between(e[k - 1], c[k - 1], e[k], c[k], t);
    };
    return {b.chanPower, interp(((100 - pct) / 200) * b.chanPower), interp(((100 + pct) / 200) * b.chanPower)};
}

const std::vector<double> kFourBins = {0, 1, 2, 3};
const std::vector<double> kOnes = {1, 1, 1, 1};

TEST_F(ObwTest, FourBinSpectrumBitForBit) {
    struct Case {
        std::vector<double> Pxx;
        double f1, f2, pct;
        std::vector<double> expected;
        const char* label;
    };
    const Case cases[] = {
        {kOnes, -0.5, 3.5, 50, {4, 0.5, 2.5}, "50 %"},
        {kOnes, -0.5, 3.5, 99, {4, between(-0.5, 0, 0.5, 1, (1.0 / 200) * 4), between(2.5, 3, 3.5, 4, (199.0 / 200) * 4)},
         "99 %"},
        {kOnes, -0.5, 3.5, 0, {4, 1.5, 1.5}, "0 %: one frequency"},
        // The upper target is the last value of c, which nothing exceeds.
        {kOnes, -0.5, 3.5, 100, {4, -0.5, kNaN}, "100 %"},
        {{0, 0, 0, 0}, -0.5, 3.5, 99, {0, kNaN, kNaN}, "all-zero density"},
        {kOnes, 0.5, 0.5, 50, {0, kNaN, kNaN}, "f1 = f2 on a bin edge"},
        // c starts below zero where f1 lies inside the first bin.
        {kOnes, 0.25, 2.25, 50, {2, between(0.5, 0.25, 1.5, 1.25, 0.5), between(1.5, 1.25, 2.5, 2.25, 1.5)},
         "edges inside bins"},
        {{1, 2, 4, 1}, -0.5, 3.5, 90, {8, between(-0.5, 0, 0.5, 1, (10.0 / 200) * 8), between(2.5, 7, 3.5, 8, (190.0 / 200) * 8)},
         "uneven density"},
        // Outside [0, 100] the same formulas: targets below zero and above the power.
        {kOnes, -0.5, 3.5, 150, {4, kNaN, kNaN}, "150 %"},
        {kOnes, -0.5, 3.5, -50, {4, 2.5, 0.5}, "-50 %"},
        {kOnes, 2, 1, 50, {kNaN, kNaN, kNaN}, "f1 > f2"},
        {{1, kNaN, 1, 1}, -0.5, 3.5, 50, {kNaN, kNaN, kNaN}, "NaN density"},
        {kOnes, -0.5, 3.5, kNaN, {4, kNaN, kNaN}, "NaN percentage"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(bitsEqual(c.expected, obw(c.Pxx, kFourBins, c.f1, c.f2, c.pct))) << c.label;
        EXPECT_TRUE(bitsEqual(c.expected, modelObw(c.Pxx, kFourBins, c.f1, c.f2, c.pct))) << c.label << " (model)";
    }
}

TEST_F(ObwTest, MatchesThePlainStepsOnRandomSpectra) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Negative densities make the cumulative curve fall here and there.
    for (bool withNegative : {false, true})
    for (int n : {2, 3, 16, 17, 40, 1000, 5003}) {
        std::vector<double> f(n), Pxx(n);
        for (int i = 0; i < n; ++i) {
            f[i] = -3.0 + i * 0.37;
            Pxx[i] = unit(random) < 0.1 ? 0.0 : unit(random);
            if (withNegative && unit(random) < 0.2) Pxx[i] = -0.5 * unit(random);
        }
        for (int trial = 0; trial < 12; ++trial) {
            double a = f[0] - 0.2 + unit(random) * (f[n - 1] - f[0] + 0.4);
            double b = f[0] - 0.2 + unit(random) * (f[n - 1] - f[0] + 0.4);
            if (a > b) std::swap(a, b);
            for (double pct : {0.0, 50.0, 99.0, 100.0}) {
                EXPECT_TRUE(bitsEqual(modelObw(Pxx, f, a, b, pct), obw(Pxx, f, a, b, pct)))
                    << "n " << n << " pct " << pct;
            }
        }
    }
}

TEST_F(ObwTest, PxxShorterThanTheBandStopsTheCall) {
    const host::ErrorReport report = callError("OBW", obwArgs({1, 1}, kFourBins, 0.2, 2.4, 99), 3);
    EXPECT_EQ(report.identifier, host::id::IndexOutOfRange);
    ASSERT_EQ(report.arguments.size(), 3u);
    EXPECT_EQ(std::get<int32_t>(report.arguments[0]), 3);
    EXPECT_EQ(std::get<int32_t>(report.arguments[2]), 2);
}

}  // namespace
}  // namespace quillet::test
