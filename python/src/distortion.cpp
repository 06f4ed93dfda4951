// quillet.harmonic_distortion, quillet.imod_distortion and
// quillet.distortion_figures: the C++ API's functions, with Python's types
// checked here and their values by the C++ API.
#include "python/src/distortion.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "python/src/options.h"
#include "python/src/released_call.h"
#include "quillet/distortion.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

py::object result(const char* type) { return py::module_::import("quillet._distortion_results").attr(type); }

template <class Values>
py::array_t<double> arrayOf(const Values& values) {
    py::array_t<double> out(static_cast<py::ssize_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) out.mutable_at(static_cast<py::ssize_t>(i)) = values[i];
    return out;
}

bool flagOption(py::handle value, const std::string& name) {
    if (!isBool(value)) throw py::type_error(name + " must be a bool");
    return py::cast<bool>(value);
}

SpectrumForm formOf(py::handle powerSpectrum, py::handle db, py::handle twoSided) {
    return SpectrumForm{flagOption(powerSpectrum, "power_spectrum"), flagOption(db, "db"),
                        flagOption(twoSided, "two_sided")};
}

py::object harmonicsOf(py::handle f, py::handle y, py::handle rbw, py::handle powerSpectrum, py::handle db,
                       py::handle twoSided, py::handle nHarmonics) {
    std::vector<py::object> keepAlive;
    const Samples fs = samplesOf(f, "f", keepAlive);
    const Samples ys = samplesOf(y, "y", keepAlive);
    const double bandwidth = numberOption(rbw, "rbw");
    HarmonicOptions options;
    options.form = formOf(powerSpectrum, db, twoSided);
    if (nHarmonics.is_none() || isBool(nHarmonics)) throw py::type_error("n_harmonics must be an int");
    const std::optional<std::int64_t> orders = countOption(nHarmonics, "n_harmonics");
    if (!orders) throw OptionError("n_harmonics", "be from 1 to 2147483647");
    options.nHarmonics = *orders;
    const Harmonics h =
        releasedCall("HarmonicDistortion", [&] { return harmonicDistortion(fs, ys, bandwidth, options); });
    return result("Harmonics")(arrayOf(h.powers), arrayOf(h.displayValues), arrayOf(h.frequencies),
                               h.totalHarmonicPower, h.noisePower, h.maxSpurPower);
}

py::object imodOf(py::handle f, py::handle y, py::handle rbw, py::handle powerSpectrum, py::handle db,
                  py::handle twoSided) {
    std::vector<py::object> keepAlive;
    const Samples fs = samplesOf(f, "f", keepAlive);
    const Samples ys = samplesOf(y, "y", keepAlive);
    const double bandwidth = numberOption(rbw, "rbw");
    const SpectrumForm form = formOf(powerSpectrum, db, twoSided);
    const Intermodulation m = releasedCall("ImodDistortion", [&] { return imodDistortion(fs, ys, bandwidth, form); });
    return result("Intermodulation")(arrayOf(m.powersDb), arrayOf(m.displayValues), arrayOf(m.frequencies),
                                     m.toiUpper, m.toiLower);
}

py::object figuresOf(py::handle harmonics) {
    Harmonics h;
    h.powers = py::cast<std::vector<double>>(harmonics.attr("powers"));
    h.totalHarmonicPower = py::cast<double>(harmonics.attr("total_harmonic_power"));
    h.noisePower = py::cast<double>(harmonics.attr("noise_power"));
    h.maxSpurPower = py::cast<double>(harmonics.attr("max_spur_power"));
    const DistortionFigures d = distortionFigures(h);
    return result("DistortionFigures")(d.thd, d.snr, d.sinad, d.sfdr, d.enob);
}

}  // namespace

void defineDistortion(py::module_& m) {
    m.def("harmonic_distortion", &harmonicsOf, py::arg("f"), py::arg("y"), py::arg("rbw"), py::kw_only(),
          py::arg("power_spectrum") = false, py::arg("db") = false, py::arg("two_sided") = false,
          py::arg("n_harmonics") = 6,
          R"(harmonic_distortion(f, y, rbw, *, power_spectrum=False, db=False, two_sided=False, n_harmonics=6) -> Harmonics

The fundamental and its harmonics of a one-tone spectrum as a spectrum
display shows it: f the bin frequencies (ascending, uniformly spaced), y one
value per bin (as many as f), rbw the resolution bandwidth in the unit of f
(a positive finite number; for a windowed periodogram the window's
equivalent noise bandwidth).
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
frequency is not finite, y for a bin that is NaN or +inf or, without db,
negative (-inf dB is a power of 0), naming the first ("y[17] (f = 1700) is
nan"), and rbw or n_harmonics when refused (NaN, rbw <= 0 or infinite,
n_harmonics < 1); TypeError for a value of the wrong type.)");

    m.def("imod_distortion", &imodOf, py::arg("f"), py::arg("y"), py::arg("rbw"), py::kw_only(),
          py::arg("power_spectrum") = false, py::arg("db") = false, py::arg("two_sided") = false,
          R"(imod_distortion(f, y, rbw, *, power_spectrum=False, db=False, two_sided=False) -> Intermodulation

The two tones of a two-tone spectrum and their third-order products; f, y,
rbw and the flags as for harmonic_distortion. DC is cleared first; the first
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

Errors as for harmonic_distortion.)");

    m.def("distortion_figures", &figuresOf, py::arg("harmonics"),
          R"(distortion_figures(harmonics) -> DistortionFigures

The usual figures from the powers of harmonic_distortion (P1 = powers[0]):
  thd    10 log10(total_harmonic_power / P1), dBc
  snr    10 log10(P1 / noise_power), dB
  sinad  10 log10(P1 / (noise_power + total_harmonic_power)), dB
  sfdr   10 log10(P1 / max_spur_power), dBc
  enob   (sinad - 1.76) / 6.02, bits, for a full-scale sine (add A / 6.02
         for a tone A dB below full scale)
NaN powers give NaN figures. See docs/distortion.md.)");
}

}  // namespace quillet::python
