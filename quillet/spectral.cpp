/*
 * Checks a spectrum and its options, hands them to a named entry point through call(), and unpacks
 * the results, which come back by position, into a struct. Options are checked before the call, so
 * that a refusal names the argument at fault. The densities are too, except in channelPower, which
 * learns from the call which bins the band covers and checks those afterwards. The Spectrum
 * overloads pass on its pxx and f.
 */
#include "quillet/spectral.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "quillet/call.h"
#include "quillet/spectrum_checks_internal.h"

namespace quillet {
namespace {

void checkDensity(Samples pxx, Samples f) { requireSpectrum(pxx, "pxx", f, SpectrumScale::Linear); }

// A band of some width: f2 = f1 gives a power of 0 only up to rounding (as
// often below 0 as above), and on a bin edge a lower bin after the upper.
void checkBand(double f1, double f2) {
    // These come first so that a NaN is refused under its own key; in the comparison below it
    // would be reported as a wrong order of f1 and f2.
    requireNumber("f1", f1);
    requireNumber("f2", f2);
    if (!(f2 > f1))
        throw OptionError("f2", "be greater than f1 (f1 = " + numberText(f1) + ", f2 = " + numberText(f2) + ")");
}

// A 1x1 or empty index result: the 1-based bin as a 0-based index.
std::optional<std::int64_t> indexOf(const Value& value) {
    // An empty result means no bin, which must be told from bin 0; a result of 18 becomes 17.
    if (elementCount(value) == 0) return std::nullopt;
    return static_cast<std::int64_t>(scalarOf(value)) - 1;
}

}  // namespace

void checkSpectrum(Samples values, const std::string& valuesKey, Samples f, bool db) {
    requireSpectrum(values, valuesKey.c_str(), f, db ? SpectrumScale::Decibel : SpectrumScale::Linear);
}

// Of the densities, only the band's bins are read.
ChannelPower channelPower(Samples pxx, Samples f, double f1, double f2) {
    // Shape and frequencies only: a bad density outside the band must not refuse the measurement.
    requireSpectrumShape(pxx, "pxx", f);
    requireFrequencies(f);
    checkBand(f1, f2);
    const std::vector<Value> r =
        call("computeChannelPower", {column(pxx.data, pxx.size), column(f.data, f.size), f1, f2}, 5);
    ChannelPower out{scalarOf(r[0]), indexOf(r[1]), indexOf(r[2]), scalarOf(r[3]), scalarOf(r[4])};
    // The band's bins as the entry point found them; within pxx, since f may
    // have changed under the call (another thread owns it).
    if (out.lowerIndex && out.upperIndex) {
        // Put in order because bins found in a changing f may come back reversed. The references
        // minmax returns point into `out`, so they stay valid here.
        const auto [first, last] = std::minmax(*out.lowerIndex, *out.upperIndex);
        // With first at least 0, last is too, so its cast to an unsigned type cannot wrap. The end
        // passed on is exclusive: bins 3 to 5 go as 3 and 6.
        if (first >= 0 && static_cast<std::size_t>(last) < pxx.size)
                requireBinValues(pxx, "pxx", f, SpectrumScale::Linear, static_cast<std::size_t>(first),
                             static_cast<std::size_t>(last) + 1);
    }
    return out;
}

ChannelPower channelPower(const Spectrum& s, double f1, double f2) { return channelPower(s.pxx, s.f, f1, f2); }

OccupiedBandwidth obw(Samples pxx, Samples f, double f1, double f2, double pct) {
    // Unlike channelPower, this checks the densities of the whole spectrum, also those outside the
    // band.
    checkDensity(pxx, f);
    checkBand(f1, f2);
    requireOption(option::pct, pct);
    const std::vector<Value> r =
        call("OBW", {column(pxx.data, pxx.size), column(f.data, f.size), f1, f2, pct}, 3);
    const double fLower = scalarOf(r[1]);
    const double fUpper = scalarOf(r[2]);
    // The width is worked out here, not by the entry point: edges at 900 and 1100 give 200, and a
    // NaN edge makes it NaN.
    return OccupiedBandwidth{scalarOf(r[0]), fLower, fUpper, fUpper - fLower};
}

OccupiedBandwidth obw(const Spectrum& s, double f1, double f2, double pct) { return obw(s.pxx, s.f, f1, f2, pct); }

Acpr acpr(Samples pxx, Samples f, double center, Samples offsets, double adjacentWidth, double channelWidth,
          const AcprFilterOptions& filter) {
    checkDensity(pxx, f);
    requireNumber("center", center);
    requireHostSize("offsets", offsets.size);
    // Only NaN differs from itself, so infinite offsets pass; the message names the first NaN by
    // its 0-based index.
    for (std::size_t k = 0; k < offsets.size; ++k)
        if (offsets.data[k] != offsets.data[k])
            throw OptionError("offsets", "hold numbers only (offsets[" + std::to_string(k) + "] is nan)");
    requireOption(option::adjacentWidth, adjacentWidth);
    requireOption(option::channelWidth, channelWidth);
    // The entry point's filter codes: 2 Gaussian, 3 root raised cosine.
    double code = 0.0;
    if (filter.shape == AcprFilter::Gaussian) {
        code = 2.0;
        // Written as a negation so that NaN, which fails every ordering comparison, is refused
        // too; infinity passes that test and needs its own.
        if (!(filter.coefficient > 0.0) || filter.coefficient == INFINITY)
            throw OptionError("filter", "have a Gaussian BT that is a positive finite number, not " +
                                            numberText(filter.coefficient));
    } else if (filter.shape == AcprFilter::RootRaisedCosine) {
        code = 3.0;
        // Both ends, 0 and 1, are accepted; the negation again catches NaN.
        if (!(filter.coefficient >= 0.0 && filter.coefficient <= 1.0))
            throw OptionError("filter", "have a root-raised-cosine roll-off from 0 to 1, not " +
                                            numberText(filter.coefficient));
    }
    // The number of offsets is an argument of its own, passed as a double like the other scalars.
    const double count = static_cast<double>(offsets.size);
    const std::vector<Value> r = call("ACPR",
                                      {column(pxx.data, pxx.size), column(f.data, f.size), center,
                                       column(offsets.data, offsets.size), count, adjacentWidth, code,
                                       filter.coefficient, channelWidth},
                                      2);
    Acpr out{scalarOf(r[0]), {}, {}};
    const Matrix ratios = matrixOf(r[1]);
    const auto rows = static_cast<std::size_t>(ratios.rows);
    // The ratios have a row per offset and are stored column by column, the lower channels first.
    // With 3 offsets, values 0 to 2 go to lowerDb and 3 to 5 to upperDb, both in the order of
    // `offsets`.
    out.lowerDb.assign(ratios.values.begin(), ratios.values.begin() + static_cast<std::ptrdiff_t>(rows));
    out.upperDb.assign(ratios.values.begin() + static_cast<std::ptrdiff_t>(rows), ratios.values.end());
    return out;
}

Acpr acpr(const Spectrum& s, double center, Samples offsets, double adjacentWidth, double channelWidth,
          const AcprFilterOptions& filter) {
    return acpr(s.pxx, s.f, center, offsets, adjacentWidth, channelWidth, filter);
}

}  // namespace quillet
