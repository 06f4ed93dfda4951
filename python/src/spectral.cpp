// quillet.channel_power, obw, acpr, spectrum and noise_bandwidth: the C++ API's functions by
// meaning, with Python's types checked here and their values by the C++ API.
#include "python/src/spectral.h"

#include <initializer_list>

#include <pybind11/numpy.h>

#include "python/src/options.h"
#include "python/src/released_call.h"
#include "python/src/spectrum_argument.h"
#include "quillet/spectral.h"
#include "quillet/spectrum.h"

namespace py = pybind11;

namespace quillet::python {
namespace {


// Looks the result type up by name at each call; after the first import Python serves the module
// from its cache.
py::object result(const char* type) { return py::module_::import("quillet._spectral").attr(type); }

// Copies into a new array that NumPy owns, because the vectors belong to a C++ result that is
// destroyed when the calling function returns. An empty vector gives an array of length 0.
py::array_t<double> arrayOf(const std::vector<double>& values) {
    py::array_t<double> out(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), out.mutable_data());
    return out;
}

// Tests whether an index is present, not whether it is nonzero: bin 0 comes out as 0 and only an
// absent index as None. Both branches are wrapped in py::object to give the conditional one type.
py::object indexOf(const std::optional<std::int64_t>& index) {
    return index ? py::object(py::int_(*index)) : py::object(py::none());
}

// Follows the pattern shared by the measurements below: the Python arguments are converted while
// the GIL is held, the C++ call runs without it on C++ values, and the Python result is built once
// releasedCall has taken the GIL back.
py::object channelPowerOf(py::handle pxx, py::handle f, py::handle f1, py::handle f2) {
    // Must outlive the released call, as it holds what samplesOf stores for the arrays; a narrower
    // scope would end that hold too early.
    std::vector<py::object> keepAlive;
    const Samples density = samplesOf(pxx, "pxx", keepAlive);
    const Samples frequencies = samplesOf(f, "f", keepAlive);
    const double lower = numberOption(f1, "f1");
    const double upper = numberOption(f2, "f2");
    // The name becomes the prefix of the KeyboardInterrupt message if Ctrl-C ends the call. The
    // lambda may capture by reference because releasedCall runs it before returning.
    const ChannelPower p =
        releasedCall("computeChannelPower", [&] { return channelPower(density, frequencies, lower, upper); });
    // With bins at 0, 100, 200 and 300 Hz, f1 = 120 and f2 = 260 give indices 1 and 3. Bin 1
    // covers 50 to 150, so its low excess is 70 * pxx[1]; bin 3 covers 250 to 350, so its high
    // excess is 90 * pxx[3]. The power is then 30 * pxx[1] + 100 * pxx[2] + 10 * pxx[3].
    return result("ChannelPower")(p.power, indexOf(p.lowerIndex), indexOf(p.upperIndex), p.lowExcess,
                                  p.highExcess);
}

py::object obwOf(py::handle pxx, py::handle f, py::handle f1, py::handle f2, py::handle pct) {
    std::vector<py::object> keepAlive;
    const Samples density = samplesOf(pxx, "pxx", keepAlive);
    const Samples frequencies = samplesOf(f, "f", keepAlive);
    const double lower = numberOption(f1, "f1");
    const double upper = numberOption(f2, "f2");
    const double percent = numberOption(pct, "pct");
    // With percent = 99 the two limits sit at 0.5 and 99.5 percent of the band's power. A limit
    // that cannot be placed comes back as NaN and is handed on unchanged.
    const OccupiedBandwidth o =
        releasedCall("OBW", [&] { return obw(density, frequencies, lower, upper, percent); });
    return result("OccupiedBandwidth")(o.power, o.fLower, o.fUpper, o.bandwidth);
}

py::object acprOf(py::handle pxx, py::handle f, py::handle center, py::handle offsets, py::handle adjacentWidth,
                  py::handle channelWidth, py::handle filter) {
    std::vector<py::object> keepAlive;
    const Samples density = samplesOf(pxx, "pxx", keepAlive);
    const Samples frequencies = samplesOf(f, "f", keepAlive);
    const double centre = numberOption(center, "center");
    const Samples offsetList = samplesOf(offsets, "offsets", keepAlive);
    const double adjacent = numberOption(adjacentWidth, "adjacent_width");
    const double channel = numberOption(channelWidth, "channel_width");
    // Read before the GIL is released, since filterOf inspects Python objects and may raise a
    // Python error.
    const AcprFilterOptions options = filterOf(filter);
    const Acpr a = releasedCall("ACPR", [&] {
        return acpr(density, frequencies, centre, offsetList, adjacent, channel, options);
    });
    // Both arrays follow the order of offsets: entry k of each belongs to offsets[k], below and
    // above the centre.
    return result("Acpr")(a.mainPowerDb, arrayOf(a.lowerDb), arrayOf(a.upperDb));
}

// Fills the options from Python, runs one spectrum and picks the scaling afterwards. The scaling
// is not passed to the C++ call, whose result carries both the density and the power of each bin.
py::object spectrumOf(py::handle x, py::handle fs, py::handle window, py::handle beta, py::handle detrend,
                      py::handle segmentLength, py::handle overlap, py::handle average, py::handle scaling) {
    std::vector<py::object> keepAlive;
    const Samples samples = samplesOf(x, "x", keepAlive);
    const double rate = numberOption(fs, "fs");
    SpectrumOptions options;
    options.window = choiceOption(window, option::window);
    options.beta = numberOption(beta, "beta");
    options.detrend = choiceOption(detrend, option::detrend);
    // Without a given count the assignment is skipped and the field keeps the default of
    // SpectrumOptions; overlap below works the same way.
    if (const auto n = optionalCountOption(segmentLength, option::segmentLength)) options.segmentLength = *n;
    if (const auto n = optionalCountOption(overlap, option::overlap)) options.overlap = *n;
    options.average = choiceOption(average, option::average);
    // Any accepted choice other than "density" is treated as the power scaling, so a third scaling
    // would need its own case here and below.
    const bool density = choiceOption(scaling, option::scaling) == "density";
    const Spectrum s = releasedCall("spectrum", [&] { return spectrum(samples, rate, options); });
    // The values and their units are chosen by the same flag and must stay in step. The first two
    // go by position and the rest by keyword, so the keywords have to match the names the Python
    // Spectrum takes.
    return result("Spectrum")(arrayOf(s.f), arrayOf(density ? s.pxx : s.power), py::arg("enbw") = s.enbw,
                              py::arg("coherent_gain") = s.coherentGain, py::arg("rbw") = s.rbw,
                              py::arg("units") = density ? Spectrum::densityUnits : Spectrum::powerUnits);
}

// Returns nothing: a spectrum that passes simply raises no exception. valuesName serves both the
// conversion and the check, so an error can name the argument as the Python caller knows it.
void checkSpectrumOf(py::handle values, py::handle f, const std::string& valuesName, bool db) {
    std::vector<py::object> keepAlive;
    checkSpectrum(samplesOf(values, valuesName, keepAlive), valuesName, samplesOf(f, "f", keepAlive), db);
}

// Runs with the GIL held, without releasedCall. n is read as a number and not as a count, so
// refusing a fraction such as 2.5 is left to noiseBandwidth.
py::object noiseBandwidthOf(py::handle window, py::handle n, py::handle fs, py::handle beta) {
    return py::float_(noiseBandwidth(choiceOption(window, option::window), numberOption(n, "n"),
                                     numberOption(fs, "fs"), numberOption(beta, "beta")));
}

}  // namespace

// Turns None or a pair into the C++ options; ("rrc", 0.22) becomes RootRaisedCosine with
// coefficient 0.22. None returns the defaults untouched, so those defaults have to mean a
// rectangular channel.
AcprFilterOptions filterOf(py::handle filter) {
    AcprFilterOptions options;
    if (filter.is_none()) return options;
    // Only a tuple is accepted, so a list of the same two items is refused. The type is tested
    // first because py::len raises its own error for an object without a length, such as a number.
    if (!py::isinstance<py::tuple>(filter) || py::len(filter) != 2)
        throw py::type_error("filter must be None, ('gaussian', bt) or ('rrc', beta), not " +
                             py::str(py::type::of(filter).attr("__name__")).cast<std::string>());
    const py::tuple pair = py::reinterpret_borrow<py::tuple>(filter);
    const std::string shape = choiceOption(pair[0], option::filter);
    // Relies on choiceOption to have refused unknown names: whatever is not "gaussian" becomes the
    // root raised cosine, so a new shape in option::filter needs a branch here.
    options.shape = shape == "gaussian" ? AcprFilter::Gaussian : AcprFilter::RootRaisedCosine;
    options.coefficient = numberOption(pair[1], "filter");
    return options;
}

void defineSpectral(py::module_& m) {
    m.def("_check_spectrum", &checkSpectrumOf, py::arg("values"), py::arg("f"), py::arg("values_name"), py::arg("db"),
          "Refuses (ValueError, TypeError) a spectrum that the spectral functions refuse, by name.");

    // channelPowerOf takes pxx and f as separate arguments and has no case for a Spectrum, so the
    // form with one in their place rests on defineWithSpectrum.
    defineWithSpectrum(m, "channel_power", &channelPowerOf, "pxx", R"(Power of the one-sided power spectral density ``pxx`` (units**2/Hz) at the
bin frequencies ``f`` (Hz, increasing, uniformly spaced, as many as pxx)
between ``f1`` and ``f2``; channel_power(s, f1, f2) takes a Spectrum s in
place of pxx and f (its pxx and f). The bin width w is the mean spacing of f
and bin i covers f[i] - w/2 to f[i] + w/2: the power is w times the sum of
the bins from the one holding f1 to the one holding f2, less the parts of
those two bins outside [f1, f2] (no value of pxx is interpolated).

Results (a NamedTuple):
  power        units**2; NaN when the band cannot be measured: f1 below the
               first bin's lower edge, f2 above the last bin's upper edge,
               or fewer than two bins
  lower_index  0-based bin holding f1 (the last bin whose lower edge is at
               or below f1), None when the band cannot be measured
  upper_index  0-based bin holding f2 (the first bin whose upper edge is at
               or above f2), None likewise
  low_excess   units**2, the power of bin lower_index below f1 (NaN likewise)
  high_excess  units**2, the power of bin upper_index above f2 (NaN likewise)

Raises ValueError for arrays of different lengths, a frequency that is not
finite or not above the one before it (as when pxx and f are given the
other way round), a density of the band's bins (the only ones read) that is
NaN, infinite or negative (naming the first such bin: "pxx[17] (f = 1700) is
nan"), a NaN limit, or f2 not greater than f1 (a band of width 0 has a power
of 0 only up to rounding); TypeError for values of the wrong type.)",
                       requiredArg(option::f1), requiredArg(option::f2));

    defineWithSpectrum(m, "obw", &obwOf, "pxx", R"(Occupied bandwidth of [f1, f2] in the density ``pxx`` (units**2/Hz) at the
bin frequencies ``f`` (Hz), or of a Spectrum in their place: the
frequencies below which (100 - pct)/2 and (100 + pct)/2 percent of the
band's power lie, counted from f1. The cumulative power is taken at every
bin edge (bins as in channel_power) and interpolated linearly inside the bin
where it first exceeds each target.

Results (a NamedTuple):
  power      units**2, the power between f1 and f2 (channel_power)
  f_lower    Hz; NaN when it cannot be placed (the band cannot be measured,
             or no bin edge exceeds the target, as for an all-zero band)
  f_upper    Hz; NaN likewise (also for pct=100 with f2 on a bin edge)
  bandwidth  Hz, f_upper - f_lower

pxx, f, f1 and f2 are refused as channel_power refuses them (f1 < f2),
and a pct out of range (ValueError).)",
                       requiredArg(option::f1), requiredArg(option::f2), optionArg(option::pct));

    // center and offsets may be given by position; the two widths come after kw_only and must be
    // named, so a caller cannot swap them by their order.
    defineWithSpectrum(m, "acpr", &acprOf, "pxx", R"(Adjacent channel power ratios of the density ``pxx`` (units**2/Hz) at the
bin frequencies ``f`` (Hz), or of a Spectrum in their place: the main
channel centred at ``center`` of width ``channel_width``, and for each of
``offsets`` (Hz) the channels of width ``adjacent_width`` centred at center
- offset and center + offset.

``filter`` weights each channel's density, before its power is integrated,
by the power response of a receive filter centred on that channel and
scaled by channel_width W (also for the adjacent channels):
  None              a rectangular channel
  ("gaussian", bt)  exp(-2 (x a / W)**2), a = 0.5887.../bt: half power at
                    |x| = bt * W (bt > 0)
  ("rrc", beta)     root raised cosine of roll-off beta (0 to 1): full power
                    for |x| <= (1 - beta) W/2, none from (1 + beta) W/2
Each channel's power is that of channel_power on the weighted density.

Results (a NamedTuple):
  main_power_db  dB of units**2, 10 log10 of the main channel's power
  lower_db       float64 array, dB: 10 log10(power at center - offsets[k] /
                 main power)
  upper_db       float64 array, dB: the same at center + offsets[k]
A channel that cannot be measured (partly outside the spectrum) gives NaN;
a main power of 0 gives inf ratios (NaN over a zero channel).

Widths must be greater than 0 and nothing NaN; pxx and f are refused as
channel_power refuses them (ValueError).)",
                       requiredArg(option::center), requiredArg(option::offsets), py::kw_only(),
                       requiredArg(option::adjacentWidth), requiredArg(option::channelWidth),
                       optionArg(option::filter));

    m.def("noise_bandwidth", &noiseBandwidthOf, py::arg("window"), py::arg("n"), py::arg("fs"), py::kw_only(),
          optionArg(option::beta),
          R"(The equivalent noise bandwidth (Hz) of ``window`` (as ``spectrum`` takes
it) over segments of ``n`` samples at ``fs``: fs * sum(w**2) / sum(w)**2.
A bin's power is its density times this bandwidth, so it is the ``rbw`` to
give harmonic_distortion and imod_distortion for a density from
``spectrum`` with the same window and segment length.

Raises ValueError naming the argument for an unknown window, an n that is
not a whole number of at least 1, an fs that is not a positive finite
number, or a beta out of range for "kaiser".)");

    // The arguments are matched to the parameters of spectrumOf by position, not by name. Swapping
    // two options in this list, say detrend and average, would still compile, since each parameter
    // is a py::handle, and would hand both values to the wrong check.
    m.def("spectrum", &spectrumOf, py::arg("x"), py::arg("fs"), optionArg(option::window), py::kw_only(),
          optionArg(option::beta), optionArg(option::detrend), optionArg(option::segmentLength),
          optionArg(option::overlap), optionArg(option::average), optionArg(option::scaling),
          R"(One-sided spectrum of the real record ``x`` sampled at ``fs`` (Hz): the
periodogram of the whole record, or with ``segment_length`` the average of
the periodograms of segments of that many samples starting every
segment_length - overlap samples (Welch's method; samples after the last
whole segment are unused). Scaled and averaged as scipy.signal.periodogram
and scipy.signal.welch scale and average it.

  window          "rectangular", "hann", "flattop", "blackmanharris" or
                  "kaiser" (shape ``beta``), periodic forms
  detrend         "constant": each segment's mean is removed first; "none"
  segment_length  whole number from 1 to len(x); None: the whole record
  overlap         whole number from 0 to segment_length - 1; None: half a
                  segment (rounded down)
  average         how the segments' periodograms are combined, bin by bin:
                  "mean" (Welch's method); "median", over its bias as
                  scipy.signal.welch(average="median") corrects it (a noise
                  floor that a few strong segments do not lift); "max"
                  (max-hold); "min"
  scaling         "density": pxx in units**2/Hz; "spectrum": the power
                  of each bin in units**2

Results (unpacked as the pair f, pxx):
  f    float64 array, bin frequencies k * fs / segment_length (Hz), 0 to fs/2
  pxx  float64 array, one value per bin, as ``scaling`` says
and the attributes
  enbw           the window's equivalent noise bandwidth in bins,
                 n sum(w**2) / sum(w)**2 (1.5 for "hann")
  coherent_gain  the window's gain for a tone on a bin, sum(w) / n (0.5 for
                 "hann"); scaling="spectrum" divides it out: a tone of
                 amplitude A on a bin reads A**2 / 2 there
  rbw            the resolution bandwidth (Hz), enbw * fs / segment_length:
                 pxx * rbw is the power of each bin (noise_bandwidth)
  units          "V**2/Hz" (density) or "V**2" (spectrum), as SciPy's
                 documentation writes them: V stands for the unit of x

Raises ValueError naming the argument for an empty x, a NaN or infinite
sample, an fs that is not a positive finite number, a segment longer than
x and the other values out of range; TypeError for wrong types.)");
}

}  // namespace quillet::python
