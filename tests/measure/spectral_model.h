// The band power of a spectrum written out plainly, step by step, for the
// tests of computeChannelPower, OBW and ACPR to compare bit for bit: every
// comparison made over every bin, the differences kept in a vector.
#pragma once

#include <cmath>
#include <vector>

namespace quillet::test {

struct ModelBand {
    bool measurable = false;
    double w = NAN, h = NAN;
    int idx1 = 0, idx2 = 0;  // 1-based
    double chanPower = NAN, lowExcess = NAN, highExcess = NAN;
    std::vector<double> R;  // running sums over idx1 .. idx2
};

inline double modelBinWidth(const std::vector<double>& f) {
    std::vector<double> d;
    for (size_t i = 1; i < f.size(); ++i) d.push_back(f[i] - f[i - 1]);
    double s = 0.0;
    for (size_t i = 0; i < d.size(); ++i) s = i == 0 ? d[0] : s + d[i];
    return s / static_cast<double>(d.size());
}

// Pxx must be long enough for the band.
inline ModelBand modelBand(const std::vector<double>& Pxx, const std::vector<double>& f, double f1, double f2) {
    ModelBand b;
    b.w = modelBinWidth(f);
    b.h = b.w * 0.5;
    const int n = static_cast<int>(f.size());
    if (!(f1 <= f2) || n < 1 || std::isnan(b.w) || f1 < f[0] - b.h || f2 > f[n - 1] + b.h) return b;
    b.measurable = true;
    for (int i = 1; i <= n; ++i)
        if (f1 >= f[i - 1] - b.h) b.idx1 = i;
    for (int i = n; i >= 1; --i)
        if (f2 <= f[i - 1] + b.h) b.idx2 = i;
    b.lowExcess = (f1 - (f[b.idx1 - 1] - b.h)) * Pxx[b.idx1 - 1];
    b.highExcess = ((f[b.idx2 - 1] + b.h) - f2) * Pxx[b.idx2 - 1];
    double S = 0.0;
    for (int i = b.idx1; i <= b.idx2; ++i) {
        S = i == b.idx1 ? Pxx[i - 1] : S + Pxx[i - 1];
        b.R.push_back(S);
    }
    b.chanPower = (b.w * S - b.lowExcess) - b.highExcess;
    return b;
}

}  // namespace quillet::test
