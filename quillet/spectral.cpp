#include "quillet/spectral.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "quillet/call.h"
#include "quillet/spectrum_checks_internal.h"

namespace quillet {
namespace {

// The densities a measurement reads: bins first .. end - 1.
void checkDensities(Samples pxx, Samples f, std::size_t first, std::size_t end) {
    requireBinValues(f, pxx, "pxx", SpectrumScale::Linear, first, end);
}

// A finite band power needs a finite bin width, the mean of the differences
// of f, which no infinite or NaN frequency leaves finite: f is read again
// only when the power the entry point measured is not finite.
void checkFrequenciesBehind(double power, Samples f) {
    if (!std::isfinite(power)) requireFrequencies(f);
}

// A band of some width: f2 = f1 gives a power of 0 only up to rounding (as
// often below 0 as above), and on a bin edge a lower bin after the upper.
void checkBand(double f1, double f2) {
    requireNumber("f1", f1);
    requireNumber("f2", f2);
    if (!(f2 > f1))
        throw OptionError("f2", "be greater than f1 (f1 = " + numberText(f1) + ", f2 = " + numberText(f2) + ")");
}

// A channel of some width; one of width 0 has a power of 0 up to rounding,
// whose logarithm fails when it comes out below 0.
void requireWidth(const char* key, double width) {
    requireNumber(key, width);
    if (!(width > 0.0)) throw OptionError(key, "be greater than 0, not " + numberText(width));
}

// A 1x1 or empty index result: the 1-based bin as a 0-based index.
std::optional<std::int64_t> indexOf(const Value& value) {
    if (elementCount(value) == 0) return std::nullopt;
    return static_cast<std::int64_t>(scalarOf(value)) - 1;
}

}  // namespace

// The band's bins are the only densities read.
ChannelPower channelPower(Samples pxx, Samples f, double f1, double f2) {
    requireSpectrumShape(f, pxx, "pxx");
    checkBand(f1, f2);
    const std::vector<Value> r =
        call("computeChannelPower", {column(pxx.data, pxx.size), column(f.data, f.size), f1, f2}, 5);
    ChannelPower out{scalarOf(r[0]), indexOf(r[1]), indexOf(r[2]), scalarOf(r[3]), scalarOf(r[4])};
    checkFrequenciesBehind(out.power, f);
    if (out.lowerIndex && out.upperIndex) {
        const auto [first, last] = std::minmax(*out.lowerIndex, *out.upperIndex);
        checkDensities(pxx, f, static_cast<std::size_t>(first), static_cast<std::size_t>(last) + 1);
    }
    return out;
}

OccupiedBandwidth obw(Samples pxx, Samples f, double f1, double f2, double pct) {
    requireSpectrumShape(f, pxx, "pxx");
    checkDensities(pxx, f, 0, pxx.size);
    checkBand(f1, f2);
    requireNumber("pct", pct);
    if (pct < 0.0 || pct > 100.0) throw OptionError("pct", "be from 0 to 100, not " + numberText(pct));
    const std::vector<Value> r =
        call("OBW", {column(pxx.data, pxx.size), column(f.data, f.size), f1, f2, pct}, 3);
    checkFrequenciesBehind(scalarOf(r[0]), f);
    const double fLower = scalarOf(r[1]);
    const double fUpper = scalarOf(r[2]);
    return OccupiedBandwidth{scalarOf(r[0]), fLower, fUpper, fUpper - fLower};
}

Acpr acpr(Samples pxx, Samples f, double center, Samples offsets, double adjacentWidth, double channelWidth,
          const AcprFilterOptions& filter) {
    requireSpectrumShape(f, pxx, "pxx");
    checkDensities(pxx, f, 0, pxx.size);
    requireNumber("center", center);
    requireHostSize("offsets", offsets.size);
    for (std::size_t k = 0; k < offsets.size; ++k)
        if (offsets.data[k] != offsets.data[k])
            throw OptionError("offsets", "hold numbers only (offsets[" + std::to_string(k) + "] is nan)");
    requireWidth("adjacent_width", adjacentWidth);
    requireWidth("channel_width", channelWidth);
    // The entry point's filter codes: 2 Gaussian, 3 root raised cosine.
    double code = 0.0;
    if (filter.shape == AcprFilter::Gaussian) {
        code = 2.0;
        if (!(filter.coefficient > 0.0) || filter.coefficient == INFINITY)
            throw OptionError("filter", "have a Gaussian BT that is a positive finite number, not " +
                                            numberText(filter.coefficient));
    } else if (filter.shape == AcprFilter::RootRaisedCosine) {
        code = 3.0;
        if (!(filter.coefficient >= 0.0 && filter.coefficient <= 1.0))
            throw OptionError("filter", "have a root-raised-cosine roll-off from 0 to 1, not " +
                                            numberText(filter.coefficient));
    }
    const double count = static_cast<double>(offsets.size);
    const std::vector<Value> r = call("ACPR",
                                      {column(pxx.data, pxx.size), column(f.data, f.size), center,
                                       column(offsets.data, offsets.size), count, adjacentWidth, code,
                                       filter.coefficient, channelWidth},
                                      2);
    Acpr out{scalarOf(r[0]), {}, {}};
    checkFrequenciesBehind(out.mainPowerDb, f);
    const Matrix ratios = matrixOf(r[1]);
    const auto rows = static_cast<std::size_t>(ratios.rows);
    out.lowerDb.assign(ratios.values.begin(), ratios.values.begin() + static_cast<std::ptrdiff_t>(rows));
    out.upperDb.assign(ratios.values.begin() + static_cast<std::ptrdiff_t>(rows), ratios.values.end());
    return out;
}

}  // namespace quillet
