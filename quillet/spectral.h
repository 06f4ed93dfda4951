// The spectral measurements by meaning: channel power, occupied bandwidth
// and adjacent channel power ratio of a one-sided power spectral density
// pxx (units^2 / Hz) at the bin frequencies f (Hz, ascending, uniformly
// spaced; bin i covers f[i] +- half the mean spacing), the values first and
// the frequencies second, or a Spectrum in their place (its pxx and f). The
// spectrum and the options are checked before the call (OptionError naming
// the argument): pxx and f of equal length, every frequency finite and above
// the one before it (so that values and frequencies given the other way
// round are refused), every density finite and at least 0 (the message names
// the first bin refused, "pxx[17] (f = 1700) is nan"); channelPower checks
// only the densities of the band's bins, the only ones it reads. A failed
// call throws Error. A band that cannot be measured (outside the spectrum,
// an f of fewer than two bins) gives NaN.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quillet/option_table.h"
#include "quillet/options.h"
#include "quillet/samples.h"
#include "quillet/spectrum.h"

namespace quillet {

// The checks above on their own, for a front end that takes a spectrum
// without measuring it (a plot): `values`, named `valuesKey`, linear or (db)
// levels in dB, and f.
void checkSpectrum(Samples values, const std::string& valuesKey, Samples f, bool db = false);

// The power between f1 and f2: the rectangle rule over whole bins from the
// lower edge of the bin holding f1 to the upper edge of the bin holding f2,
// less the parts of those two bins outside [f1, f2].
struct ChannelPower {
    double power;                            // units^2 (pxx times Hz); NaN when the band cannot be measured
    std::optional<std::int64_t> lowerIndex;  // 0-based bin holding f1; none when the band cannot be measured
    std::optional<std::int64_t> upperIndex;  // 0-based bin holding f2
    double lowExcess;                        // units^2, the power of bin lowerIndex below f1
    double highExcess;                       // units^2, the power of bin upperIndex above f2
};

// f1 and f2 numbers with f1 < f2 (a band of width 0 has a power of 0 only
// up to rounding).
ChannelPower channelPower(Samples pxx, Samples f, double f1, double f2);
ChannelPower channelPower(const Spectrum& s, double f1, double f2);

// The occupied bandwidth of [f1, f2]: the frequencies below which (100 -
// pct) / 2 and (100 + pct) / 2 percent of the band's power lie, counted from
// f1, by linear interpolation of the cumulative power between bin edges.
struct OccupiedBandwidth {
    double power;      // units^2, the power between f1 and f2 (channelPower)
    double fLower;     // Hz; NaN when it cannot be placed (for example an all-zero band)
    double fUpper;     // Hz; NaN when it cannot be placed (pct 100 with f2 on a bin edge)
    double bandwidth;  // Hz, fUpper - fLower
};

// f1 < f2 as for channelPower; pct from 0 to 100.
OccupiedBandwidth obw(Samples pxx, Samples f, double f1, double f2, double pct = option::pct.number);
OccupiedBandwidth obw(const Spectrum& s, double f1, double f2, double pct = option::pct.number);

// The receive filter each channel is weighted by before its power is
// integrated, centred on the channel and scaled by the main channel's width
// W: Gaussian (coefficient BT > 0: half power at |f - fc| = BT * W) or root
// raised cosine (coefficient the roll-off, from 0 to 1).
enum class AcprFilter { None, Gaussian, RootRaisedCosine };
struct AcprFilterOptions {
    AcprFilter shape = AcprFilter::None;
    double coefficient = 0.0;
};

// The main channel (centre `center`, width channelWidth) and, for each
// offset, the channels of width adjacentWidth centred at center - offset and
// center + offset.
struct Acpr {
    double mainPowerDb;           // dB of units^2: 10 * log10 of the main channel's power
    std::vector<double> lowerDb;  // dB: 10 * log10(power at center - offsets[k] / main power)
    std::vector<double> upperDb;  // dB: the same at center + offsets[k]
};

// center and offsets not NaN; widths greater than 0. A channel that cannot
// be measured gives NaN.
Acpr acpr(Samples pxx, Samples f, double center, Samples offsets, double adjacentWidth, double channelWidth,
          const AcprFilterOptions& filter = {});
Acpr acpr(const Spectrum& s, double center, Samples offsets, double adjacentWidth, double channelWidth,
          const AcprFilterOptions& filter = {});

}  // namespace quillet
