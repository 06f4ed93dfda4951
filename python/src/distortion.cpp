// quillet.harmonic_distortion, quillet.imod_distortion,
// quillet.distortion_figures, quillet.band_distortion and
// quillet.two_tone_figures: the C++ API's functions, with Python's types
// checked here and their values by the C++ API.
#include "python/src/distortion.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "python/src/options.h"
#include "python/src/released_call.h"
#include "python/src/spectrum_argument.h"
#include "quillet/band_distortion.h"
#include "quillet/distortion.h"
#include "quillet/two_tone.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// Looks the result class up in quillet._distortion_results at each call, so that module is
// imported when a result is first built and found already loaded afterwards. The callers call the
// class with positional values, so the order at each call site has to match the order of the
// class's fields. Most values are plain doubles, and two of them swapped would raise no error.
py::object result(const char* type) { return py::module_::import("quillet._distortion_results").attr(type); }

// Copies the values one by one into a new NumPy array that owns its memory, so the C++ result they
// come from may go out of scope as soon as the binding returns. Any container with size() and
// operator[] will do, and an empty one gives an array of length 0.
template <class Values>
py::array_t<double> arrayOf(const Values& values) {
    py::array_t<double> out(static_cast<py::ssize_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) out.mutable_at(static_cast<py::ssize_t>(i)) = values[i];
    return out;
}

// y, f and rbw of a spectrum, their Python types checked.
struct SpectrumArguments {
    // Members are initialised in the order they are declared, so a wrong type in y is reported
    // before one in f, and one in f before one in rbw. A throw from any of them ends the binding
    // before anything is measured.
    SpectrumArguments(py::handle values, py::handle frequencies, py::handle bandwidth)
        : y(samplesOf(values, "y", keepAlive)),
          f(samplesOf(frequencies, "f", keepAlive)),
          rbw(numberOption(bandwidth, "rbw")) {}
    // Has to stay declared above y and f: their initialisers pass it to samplesOf, which would
    // otherwise get a vector that is not yet constructed.
    std::vector<py::object> keepAlive;  // the arrays whose memory y and f use; first to be made
    // Views, not copies: they are valid only while keepAlive holds its objects. Each binding
    // therefore keeps its SpectrumArguments as a local until the measurement has returned.
    Samples y, f;
    // Checked here for being a number only. Whether it is positive and finite is decided by the
    // C++ API.
    double rbw;
};

// Takes a flag strictly. The name goes into the message, so it has to be the keyword as the Python
// caller types it.
bool flagOption(py::handle value, const std::string& name) {
    if (!isBool(value)) throw py::type_error(name + " must be a bool");
    // The check above has to come first: py::cast<bool> on its own converts by truth value, so
    // None would pass as false and the integer 2 as true.
    return py::cast<bool>(value);
}

// The braces fill SpectrumForm by position and are evaluated from left to right, so power_spectrum
// is the first flag to be refused and two_sided the last. All three are bools, so a changed order
// would still compile and silently exchange their meanings.
SpectrumForm formOf(py::handle powerSpectrum, py::handle db, py::handle twoSided) {
    return SpectrumForm{flagOption(powerSpectrum, "power_spectrum"), flagOption(db, "db"),
                        flagOption(twoSided, "two_sided")};
}

// Shared by harmonicsOf and bandDistortionOf, so the flags and n_harmonics are read and refused
// alike in both. The flags are checked before the count.
HarmonicOptions harmonicOptionsOf(py::handle powerSpectrum, py::handle db, py::handle twoSided,
                                  py::handle nHarmonics) {
    HarmonicOptions options;
    options.form = formOf(powerSpectrum, db, twoSided);
    // The same option::nHarmonics names the keyword in defineDistortion, which keeps the name in
    // an error message and the name in the signature together.
    options.nHarmonics = countOption(nHarmonics, option::nHarmonics);
    return options;
}

// Runs in the three steps that imodOf, twoToneOf and bandDistortionOf also follow: turn every
// Python argument into a C++ value, measure inside releasedCall, then build the Python result.
// Python objects are touched in the first and last steps only.
py::object harmonicsOf(py::handle y, py::handle f, py::handle rbw, py::handle powerSpectrum, py::handle db,
                       py::handle twoSided, py::handle nHarmonics) {
    const SpectrumArguments a(y, f, rbw);
    const HarmonicOptions options = harmonicOptionsOf(powerSpectrum, db, twoSided, nHarmonics);
    // The GIL is released while this computes, so the lambda may use only C++ values such as a and
    // options. Reading one of the py::handle parameters inside it would touch Python without the
    // lock.
    const Harmonics h =
        releasedCall("HarmonicDistortion", [&] { return harmonicDistortion(a.y, a.f, a.rbw, options); });
    return result("Harmonics")(arrayOf(h.powers), arrayOf(h.displayValues), arrayOf(h.frequencies),
                               h.totalHarmonicPower, h.noisePower, h.maxSpurPower);
}

// Used for the result of imod_distortion and for the tones field of two_tone_figures, so both hand
// out the same Python type with the same field order. The upper intercept goes before the lower
// one, although the arrays list lower before upper.
py::object intermodulationOf(const Intermodulation& m) {
    return result("Intermodulation")(arrayOf(m.powersDb), arrayOf(m.displayValues), arrayOf(m.frequencies),
                                     m.toiUpper, m.toiLower);
}

// Needs no options struct: the three flags are all that imodDistortion takes beside the spectrum
// and its bandwidth.
py::object imodOf(py::handle y, py::handle f, py::handle rbw, py::handle powerSpectrum, py::handle db,
                  py::handle twoSided) {
    const SpectrumArguments a(y, f, rbw);
    const SpectrumForm form = formOf(powerSpectrum, db, twoSided);
    const Intermodulation m = releasedCall("ImodDistortion", [&] { return imodDistortion(a.y, a.f, a.rbw, form); });
    return intermodulationOf(m);
}

// Measures the tones and their products in a single call to twoToneFigures and wraps the tones
// with intermodulationOf, so imodOf is not run as well.
py::object twoToneOf(py::handle y, py::handle f, py::handle rbw, py::handle powerSpectrum, py::handle gain,
                     py::handle db, py::handle twoSided) {
    const SpectrumArguments a(y, f, rbw);
    TwoToneOptions options;
    options.form = formOf(powerSpectrum, db, twoSided);
    // None leaves the default of TwoToneOptions, with which the input-referred intercepts come out
    // NaN. With a gain they are shifted by it: tones at 0 dB and an upper product at -60 dB give
    // oip3_upper = (0 + 60) / 2 + 0 = 30 dB, and a gain of 20 dB makes iip3_upper 10 dB.
    if (!gain.is_none()) options.gain = numberOption(gain, "gain");
    const TwoToneFigures t =
        releasedCall("ImodDistortion", [&] { return twoToneFigures(a.y, a.f, a.rbw, options); });
    // The order changes within this list: the imd3 values go lower then upper, the oip3 and iip3
    // values upper then lower. It has to stay in step with the fields of TwoToneFigures.
    return result("TwoToneFigures")(intermodulationOf(t.tones), arrayOf(t.imd2Frequencies), arrayOf(t.imd2PowersDb),
                                    t.imd2DifferenceDbc, t.imd2SumDbc, t.imd3LowerDbc, t.imd3UpperDbc, t.oip3Upper,
                                    t.oip3Lower, t.iip3Upper, t.iip3Lower);
}

// band=(lo, hi): a pair of real numbers.
std::array<double, 2> bandOf(py::handle band) {
    // A str is a sequence too, so "ab" would pass the other two tests and needs its own. The tests
    // stop at the first that decides, so len is asked of sequences only. The list [20, 20000] is
    // taken like the tuple (20, 20000), while a set or a generator is refused.
    if (!py::isinstance<py::sequence>(band) || PyUnicode_Check(band.ptr()) || py::len(band) != 2)
        throw py::type_error("band must be a pair of numbers (lo, hi)");
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(band);
    // Both ends are reported under the one name band. That lo is not negative and lies below hi is
    // left to the C++ API, which raises ValueError where these checks raise TypeError.
    return {numberOption(pair[0], "band"), numberOption(pair[1], "band")};
}

// The parameters stand in the order in which defineDistortion lists the keywords, with band,
// weighting and full_scale between power_spectrum and db. The checks run in another order: the
// spectrum, the flags and n_harmonics come before band.
py::object bandDistortionOf(py::handle y, py::handle f, py::handle rbw, py::handle powerSpectrum, py::handle band,
                            py::handle weighting, py::handle fullScale, py::handle db, py::handle twoSided,
                            py::handle nHarmonics) {
    const SpectrumArguments a(y, f, rbw);
    BandDistortionOptions options;
    // The harmonic options are nested whole, so thd and its relatives rest on the same settings
    // that harmonic_distortion would be given.
    options.harmonics = harmonicOptionsOf(powerSpectrum, db, twoSided, nHarmonics);
    options.band = bandOf(band);
    // None is caught before choiceOption and leaves the default, an unweighted residual. The next
    // line treats full_scale likewise, and its default makes both dBFS levels NaN.
    if (!weighting.is_none()) options.weighting = choiceOption(weighting, option::weighting);
    if (!fullScale.is_none()) options.fullScale = numberOption(fullScale, "full_scale");
    const BandDistortion b =
        releasedCall("HarmonicDistortion", [&] { return bandDistortion(a.y, a.f, a.rbw, options); });
    // The band is passed as one tuple and fills one field. As an example of the figures, a
    // fundamental of 0.5 and a residual of 0.000005 have the ratio 0.00001: thd_n is -50 dB and
    // thd_n_percent about 0.32. With full_scale 1 the fundamental is 0.5 / (1 / 2) = 1, which is 0
    // dBFS.
    return result("BandDistortion")(py::make_tuple(b.bandLow, b.bandHigh), b.fundamentalPower, b.residualPower,
                                    b.thdN, b.thdNPercent, b.thdNR, b.thdNRPercent, b.bandSinad, b.thd, b.thdPercent,
                                    b.thdR, b.thdRPercent, b.fundamentalDbfs, b.residualDbfs);
}

// Works bin by bin with no link between neighbours, so the frequencies may come in any order and
// need not be evenly spaced as those of a spectrum must. It runs with the GIL held, unlike the
// measurements above.
py::array_t<double> aWeightingOf(py::handle f) {
    // Has to live until the loop has ended, since frequencies may point into the memory of an
    // array held here.
    std::vector<py::object> keepAlive;
    const Samples frequencies = samplesOf(f, "f", keepAlive);
    py::array_t<double> out(static_cast<py::ssize_t>(frequencies.size));
    for (size_t i = 0; i < frequencies.size; ++i)
        out.mutable_at(static_cast<py::ssize_t>(i)) = aWeighting(frequencies.data[i]);
    return out;
}

// Goes the other way from harmonicsOf: it reads a Python result back into a Harmonics. Attributes
// are looked up by name, so any object that has these four will do, and one that lacks any of them
// raises AttributeError. Display values and frequencies are not carried over, as the figures are
// formed from powers.
py::object figuresOf(py::handle harmonics) {
    Harmonics h;
    // The caster from pybind11/stl.h copies the NumPy array as a sequence of numbers. Without that
    // header this cast to a vector would not compile.
    h.powers = py::cast<std::vector<double>>(harmonics.attr("powers"));
    h.totalHarmonicPower = py::cast<double>(harmonics.attr("total_harmonic_power"));
    h.noisePower = py::cast<double>(harmonics.attr("noise_power"));
    h.maxSpurPower = py::cast<double>(harmonics.attr("max_spur_power"));
    // For powers[0] = 1 and 0.001 each for the harmonics, the noise and the largest spur, thd is
    // -30 dBc, snr 30 dB and sfdr 30 dBc. The sinad is 10 log10(1 / 0.002) = 26.99 dB, and enob
    // (26.99 - 1.76) / 6.02 = 4.19 bits.
    const DistortionFigures d = distortionFigures(h);
    return result("DistortionFigures")(d.thd, d.snr, d.sinad, d.sfdr, d.enob);
}

}  // namespace

// Adds the distortion functions to the module. Those that measure a spectrum go through
// defineDistortionWithSpectrum, which also lets a Spectrum stand in for y and f; the two that do
// not are bound with plain m.def.
void defineDistortion(py::module_& m) {
    // pybind11 matches keywords to C++ parameters by position, so the optionArg list after the
    // docstring has to follow the parameters of harmonicsOf that come after powerSpectrum: db,
    // twoSided, nHarmonics. Two entries exchanged would pass one option's value to the other's
    // parameter.
    defineDistortionWithSpectrum(m, "harmonic_distortion", &harmonicsOf, R"(The fundamental and its harmonics of a one-tone spectrum as a spectrum
display shows it: y one value per bin, f the bin frequencies (increasing,
uniformly spaced, as many as y), rbw the resolution bandwidth in the unit of
f (a positive finite number; for a windowed periodogram the window's
equivalent noise bandwidth). harmonic_distortion(s, ...) takes a Spectrum
s in place of y and f (its pxx and f), rbw by default s.rbw and
power_spectrum by default True for s.units "V**2" (scaling="spectrum"), a
flag that says otherwise being refused.
  power_spectrum  y holds powers per rbw (else densities)
  db              y is 10 log10 of the linear values
  two_sided       f spans negative and positive frequencies; the negative
                  half is dropped, not folded
  n_harmonics     orders measured, the fundamental counting as 1 (an int
                  from 1 to 2**31 - 1)

DC (the first bin within half a bin of 0) is cleared first; the
fundamental is the strongest bin left; order h is the largest of the first
bin strictly within half a bin of h x the fundamental's centroid frequency
and its two neighbours. See docs/distortion.md.

Results (a NamedTuple; powers linear, rbw x the peak density):
  powers                float64 array of n_harmonics: [0] fundamental,
                        [h - 1] order h; NaN where not found
  display_values        the powers in y's units (density or power, dB or not)
  frequencies           frequency of each component's strongest bin (unit of
                        f); NaN where not found
  total_harmonic_power  sum of the harmonics found (0 when none was)
  noise_power           the floor with DC and the tones taken out, each
                        cleared bin counted at the median floor; NaN when
                        more than 0.7 x len(f) bins were cleared
  max_spur_power        the largest remaining bin (as a power) or harmonic

quillet.distortion_figures(result) forms THD, SNR, SINAD, SFDR and ENOB.
ValueError names f or y when their lengths differ, f when it is empty or a
frequency is not finite or not above the one before it (as when y and f are
given the other way round), y for a bin that is NaN or +inf or, without db,
negative (-inf dB is a power of 0), naming the first ("y[17] (f = 1700) is
nan"), and rbw or n_harmonics when refused (NaN, rbw <= 0 or infinite,
n_harmonics < 1); TypeError for a value of the wrong type.)",
                       optionArg(option::db), optionArg(option::twoSided), optionArg(option::nHarmonics));

    // imodOf has no count of harmonics, so the list ends with two_sided.
    defineDistortionWithSpectrum(m, "imod_distortion", &imodOf, R"(The two tones of a two-tone spectrum and their third-order products; y, f
(or a Spectrum in their place), rbw and the flags as for
harmonic_distortion. DC is cleared first; the first
tone is the strongest bin left, cleared, the second the strongest bin left
then. The products at 2 x lower - upper and 2 x upper - lower are found from
the tones' centroid frequencies as the harmonics are, and not cleared.

Results (a NamedTuple; each array of 4 in the order lower tone, upper tone,
lower product, upper product, lower and upper by frequency):
  powers_db       10 log10 of each power (rbw x peak density); NaN where not
                  found, -inf for a product in cleared bins
  display_values  the linear powers in y's units
  frequencies     frequency of each component's strongest bin; NaN where not
                  found
  toi_upper       third-order intercept from the upper product:
                  (powers_db[0] - powers_db[3]) / 2 + powers_db[1]
  toi_lower       from the lower product:
                  (powers_db[1] - powers_db[2]) / 2 + powers_db[0]

Errors as for harmonic_distortion.)",
                       optionArg(option::db), optionArg(option::twoSided));

    // band, weighting and full_scale precede db here because they do so in bandDistortionOf. A new
    // option has to be added at the same place in both lists.
    defineDistortionWithSpectrum(m, "band_distortion", &bandDistortionOf, R"(The figures of an audio analyser from a one-tone spectrum; f in Hz, and y, f,
rbw and the flags as for harmonic_distortion.
  band        (lo, hi) in Hz, 0 <= lo < hi (hi may be inf): the band of the
              residual; the part inside the spectrum (the first bin's lower
              edge to the last bin's upper edge) is measured
  weighting   None, or "A": the residual's density weighted per bin by the
              A-weighting of IEC 61672 (0 dB at 1 kHz)
  full_scale  the peak of a full-scale sine in the unit of the samples (1
              for audio read from integer-coded files), > 0; None: the dBFS
              levels are NaN

The fundamental's bins are those harmonic_distortion clears for it (its
strongest bin and both skirts as far as they fall), DC's those it clears for
DC; the residual is every other bin in the band (harmonics, spurs, noise),
each bin counted with the part of its width inside the band. See
docs/distortion.md.

Results (a NamedTuple; powers linear, the density integrated):
  band              (lo, hi) measured; NaN when no part lies in the spectrum
  fundamental_power the fundamental's bins (never weighted)
  residual_power    the residual in the band (weighted)
  thd_n             THD+N(F), 10 log10(residual / fundamental), dB
  thd_n_percent     100 sqrt(residual / fundamental)
  thd_n_r           THD+N(R), 10 log10(residual / (fundamental + residual)), dB
  thd_n_r_percent   100 sqrt(residual / (fundamental + residual))
  band_sinad        SINAD in the band, 10 log10(fundamental / residual), dB
  thd               THD(F) as distortion_figures gives it, dB
  thd_percent       100 sqrt(H / P1) (harmonic_distortion's total harmonic
                    power and fundamental)
  thd_r             THD(R), 10 log10(H / (P1 + H)), dB
  thd_r_percent     100 sqrt(H / (P1 + H))
  fundamental_dbfs  10 log10(fundamental_power / (full_scale**2 / 2)): a
                    full-scale sine is 0 dBFS
  residual_dbfs     the residual likewise

Errors as for harmonic_distortion; ValueError names band (NaN, lo < 0, hi <=
lo), weighting or full_scale (not > 0 and finite); TypeError for a value of
the wrong type.)",
                       optionArg(option::band), optionArg(option::weighting), optionArg(option::fullScale),
                       optionArg(option::db), optionArg(option::twoSided), optionArg(option::nHarmonics));

    // Takes frequencies alone, so there is no spectrum for the helper to unpack.
    m.def("a_weighting", &aWeightingOf, py::arg("f"),
          R"(The A-weighting of IEC 61672 at the frequencies f (Hz) as power gains, 1 at
1 kHz: (R_A(f) / R_A(1000))**2 with R_A(f) = 12194**2 f**4 / ((f**2 +
20.6**2) sqrt((f**2 + 107.7**2) (f**2 + 737.9**2)) (f**2 + 12194**2)), the
gain band_distortion(weighting="A") gives each bin of the residual.)");

    // gain comes before the flags here as in twoToneOf. That function spells the name "gain"
    // itself for its error message, so a renamed option has to be changed there too.
    defineDistortionWithSpectrum(m, "two_tone_figures", &twoToneOf, R"(The figures of a two-tone test; y, f, rbw and the flags as for
imod_distortion.
  gain  the gain (dB) from the input to this spectrum, a finite number;
        None: the input-referred intercepts are NaN

The tones (f1 < f2, powers P1, P2 in dB) and third-order products are
imod_distortion's. The second-order products at f2 - f1 and f1 + f2 are found
from the tones' peak-bin frequencies as imod_distortion finds the third-order
ones: the largest of the first bin strictly within half a bin and its two
neighbours, in the spectrum with DC and both tones cleared. See
docs/distortion.md.

Results (a NamedTuple; NaN where a component is not found):
  tones                the Intermodulation of imod_distortion
  imd2_frequencies     the products at f2 - f1 and f1 + f2: their strongest
                       bins' frequencies
  imd2_powers_db       their powers, 10 log10 (rbw x peak density)
  imd2_difference_dbc  product at f2 - f1 relative to P1, dB
  imd2_sum_dbc         product at f1 + f2 relative to P2, dB
  imd3_lower_dbc       product at 2 f1 - f2 relative to P1, dB
  imd3_upper_dbc       product at 2 f2 - f1 relative to P2, dB
  oip3_upper           the output-referred intercepts: toi_upper and
  oip3_lower           toi_lower of imod_distortion, dB
  iip3_upper           the input-referred ones, oip3 - gain, dB
  iip3_lower

Errors as for imod_distortion; ValueError names gain when NaN or infinite,
TypeError for a value of the wrong type.)",
                       optionArg(option::gain), optionArg(option::db), optionArg(option::twoSided));

    // Takes the result object of harmonic_distortion rather than a spectrum, so no options are
    // needed: they already had their effect on the powers.
    m.def("distortion_figures", &figuresOf, py::arg("harmonics"),
          R"(The usual figures from the powers of harmonic_distortion (P1 = powers[0]):
  thd    10 log10(total_harmonic_power / P1), dBc
  snr    10 log10(P1 / noise_power), dB
  sinad  10 log10(P1 / (noise_power + total_harmonic_power)), dB
  sfdr   10 log10(P1 / max_spur_power), dBc
  enob   (sinad - 1.76) / 6.02, bits, for a full-scale sine (add A / 6.02
         for a tone A dB below full scale)
NaN powers give NaN figures. See docs/distortion.md.)");
}

}  // namespace quillet::python
