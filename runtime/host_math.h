// The host's scalar math: the results of the standard math library.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace quillet::hm {

inline double nanValue() { return std::numeric_limits<double>::quiet_NaN(); }
inline double infValue() { return std::numeric_limits<double>::infinity(); }

inline double floor(double x) { return std::floor(x); }
inline double ceil(double x) { return std::ceil(x); }
inline double abs(double x) { return std::fabs(x); }
inline double sqrt(double x) { return std::sqrt(x); }
inline double exp(double x) { return std::exp(x); }
inline double log10(double x) { return std::log10(x); }
inline double cos(double x) { return std::cos(x); }
inline bool isNaN(double x) { return std::isnan(x); }
inline bool isInf(double x) { return std::isinf(x); }

// -1, 0 or +1 by the sign of x; NaN for NaN; -0 and +0 give 0.
inline double sign(double x) {
    if (x > 0.0) return 1.0;
    if (x < 0.0) return -1.0;
    return x == 0.0 ? 0.0 : x;
}

inline double fmin(double a, double b) { return std::fmin(a, b); }
inline double fmax(double a, double b) { return std::fmax(a, b); }
inline int32_t imin(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t imax(int32_t a, int32_t b) { return a > b ? a : b; }

}  // namespace quillet::hm
