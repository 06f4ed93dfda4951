#include <algorithm>
#include <cmath>

#include "measure/spectra/working_spectrum.h"

namespace quillet {
namespace {

// ln(10) / 10: a level in dB times it is the logarithm of the linear value.
constexpr double DecibelToNeper = 0.23025850929940458;

// The bins from k down both skirts as far as they do not rise, set to 0 in
// `w` as the entry points clear a peak (a plateau goes with it; the walk
// passes through bins cleared before). `cleared` marks them.
void clearPeak(std::vector<double>& w, size_t k, std::vector<bool>& cleared) {
    size_t first = k, last = k;
    while (first > 0 && w[first] >= w[first - 1]) --first;
    while (last + 1 < w.size() && w[last] >= w[last + 1]) ++last;
    for (size_t i = first; i <= last; ++i) {
        w[i] = 0.0;
        cleared[i] = true;
    }
}

}  // namespace

WorkingSpectrum workingSpectrum(Samples y, Samples f, double rbw, const SpectrumForm& form, int tones) {
    WorkingSpectrum s;
    const bool dropNegative = f.size > 0 && f.data[0] < 0;
    for (size_t i = 0; i < f.size; ++i) {
        if (dropNegative && f.data[i] < 0) continue;
        double v = form.db ? std::exp(y.data[i] * DecibelToNeper) : y.data[i];
        if (form.powerSpectrum) v = v / rbw;
        s.f.push_back(f.data[i]);
        s.density.push_back(v);
    }
    const size_t n = s.f.size();
    s.working = s.density;
    s.dc.assign(n, false);
    s.tones.assign(static_cast<size_t>(tones), std::vector<bool>(n, false));
    if (n < 2) return s;
    double sum = 0.0;
    for (size_t i = 1; i < n; ++i) sum += s.f[i] - s.f[i - 1];
    s.binWidth = sum / static_cast<double>(n - 1);
    std::vector<double>& w = s.working;
    const double half = s.binWidth * 0.5;
    const auto dc = std::find_if(s.f.begin(), s.f.end(), [half](double x) { return std::fabs(x) <= half; });
    if (dc != s.f.end()) {
        const size_t d = static_cast<size_t>(dc - s.f.begin());
        if (!form.twoSided) w[d] = 2.0 * s.density[d];
        clearPeak(w, d, s.dc);
    }
    for (std::vector<bool>& tone : s.tones) {
        clearPeak(w, static_cast<size_t>(std::max_element(w.begin(), w.end()) - w.begin()), tone);
        for (size_t i = 0; i < n; ++i) tone[i] = tone[i] && !s.dc[i];
    }
    return s;
}

Component componentNear(const WorkingSpectrum& s, double frequency, double rbw) {
    const double half = s.binWidth * 0.5;
    const auto at = std::find_if(s.f.begin(), s.f.end(), [&](double x) { return std::fabs(x - frequency) < half; });
    if (at == s.f.end()) return {NAN, NAN};
    const size_t i = static_cast<size_t>(at - s.f.begin());
    const auto first = s.working.begin() + static_cast<std::ptrdiff_t>(i == 0 ? 0 : i - 1);
    const auto last = s.working.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, s.f.size()));
    const auto peak = std::max_element(first, last);
    return {s.f[static_cast<size_t>(peak - s.working.begin())], rbw * *peak};
}

}  // namespace quillet
