#include <cmath>

#include "measure/spectra/spectrum_window.h"
#include "quillet/options.h"
#include "quillet/spectrum.h"

namespace quillet {
namespace {

constexpr double pi = 3.141592653589793;

// cos(2 pi j / n) for j = 0 .. n / 2; the other half mirrors it, since
// cos(2 pi (n - j) / n) = cos(2 pi j / n), and for an even n the second
// quarter mirrors the first with the sign changed.
std::vector<double> cosineTable(int n) {
    const int half = n / 2;
    std::vector<double> c(static_cast<size_t>(half) + 1);
    const int direct = n % 2 == 0 ? half / 2 : half;
    for (int j = 0; j <= direct; ++j) c[static_cast<size_t>(j)] = std::cos(2.0 * pi * j / n);
    for (int j = direct + 1; j <= half; ++j) c[static_cast<size_t>(j)] = -c[static_cast<size_t>(half - j)];
    return c;
}

// sum_k (-1)^k a_k cos(2 pi k i / n): the cosine-sum windows, periodic. The
// angle of term k is reduced to 2 pi ((k i) mod n) / n and read from the
// table; the terms are added in the order of k. Samples i and n - i read
// the same table entries, so the second half mirrors the first.
std::vector<double> cosineSum(int n, const std::vector<double>& a) {
    const std::vector<double> c = cosineTable(n);
    const int half = n / 2;
    std::vector<double> w(static_cast<size_t>(n), 0.0);
    double sign = 1.0;
    for (size_t k = 0; k < a.size(); ++k, sign = -sign) {
        const double factor = sign * a[k];
        const int step = static_cast<int>(k % static_cast<size_t>(n));
        int j = 0;  // (k i) mod n
        for (int i = 0; i <= half; ++i) {
            w[static_cast<size_t>(i)] += factor * c[static_cast<size_t>(j <= half ? j : n - j)];
            j += step;
            if (j >= n) j -= n;
        }
    }
    for (int i = half + 1; i < n; ++i) w[static_cast<size_t>(i)] = w[static_cast<size_t>(n - i)];
    return w;
}

// The modified Bessel function I0 by its power series, whose terms are all
// positive: sum_k ((x / 2)^2)^k / (k!)^2.
double besselI0(double x) {
    const double q = (x * 0.5) * (x * 0.5);
    double term = 1.0;
    double total = 1.0;
    for (int k = 1; term > total * 1e-17; ++k) {
        term *= q / (static_cast<double>(k) * k);
        total += term;
    }
    return total;
}

// I0(beta sqrt(1 - ((i - n/2) / (n/2))^2)) / I0(beta), periodic.
std::vector<double> kaiser(int n, double beta) {
    std::vector<double> w(static_cast<size_t>(n));
    const double alpha = n / 2.0;
    const double scale = besselI0(beta);
    // i and n - i lie as far from n / 2, exactly: the second half mirrors the first.
    for (int i = 0; i <= n / 2; ++i) {
        const double r = (i - alpha) / alpha;
        w[static_cast<size_t>(i)] = besselI0(beta * std::sqrt(1.0 - r * r)) / scale;
    }
    for (int i = n / 2 + 1; i < n; ++i) w[static_cast<size_t>(i)] = w[static_cast<size_t>(n - i)];
    return w;
}

}  // namespace

void checkSpectrumWindow(const std::string& window, double beta) {
    if (window == "kaiser") requireOption(option::beta, beta);
    requireChoice(option::window, window);
}

std::vector<double> spectrumWindow(const std::string& window, int n, double beta) {
    checkSpectrumWindow(window, beta);
    std::vector<double> w;
    if (window == "rectangular")
        w.assign(static_cast<size_t>(n), 1.0);
    else if (window == "hann")
        w = cosineSum(n, {0.5, 0.5});
    else if (window == "flattop")
        w = cosineSum(n, {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368});
    else if (window == "blackmanharris")
        w = cosineSum(n, {0.35875, 0.48829, 0.14128, 0.01168});
    else
        w = kaiser(n, beta);
    if (n == 1) w = {1.0};  // a one-sample window is the sample itself
    return w;
}

}  // namespace quillet
