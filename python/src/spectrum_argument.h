// A quillet.Spectrum given to a spectral function in place of its two
// arrays, the values (pxx) and the frequencies (f). Bound as the first
// parameter of an overload of its own, tried before the arrays' form: only a
// Spectrum loads, so any other first argument falls through to that form.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "python/src/options.h"
#include "quillet/spectrum.h"

namespace quillet::python {

struct SpectrumArgument {
    pybind11::object values;       // the Spectrum's pxx
    pybind11::object frequencies;  // its f
    pybind11::object rbw;          // its resolution bandwidth
    bool powers = false;           // pxx holds powers per bin (units "V**2", scaling="spectrum"), not densities
};

// Defines the spectral function `name` of a density twice: measure(s,
// rest...) for a Spectrum s of densities, then measure(values, f, rest...)
// with the values' parameter named `valuesName`; `extra` names the rest
// (py::arg, py::kw_only) for both. A Spectrum of powers per bin is refused.
template <class... Rest, class... Extra>
void defineWithSpectrum(pybind11::module_ &m, const char *name,
                        pybind11::object (*measure)(pybind11::handle, pybind11::handle, Rest...),
                        const char *valuesName, const char *doc, const Extra &...extra) {
    m.def(
        name,
        [measure](const SpectrumArgument &s, Rest... rest) {
            if (s.powers)
                throw pybind11::value_error(
                    "spectrum must hold densities (units V**2/Hz, scaling=\"density\"), not powers per bin "
                    "(units V**2)");
            return measure(s.values, s.frequencies, rest...);
        },
        pybind11::arg("spectrum"), extra...,
        "The same of a Spectrum of densities (as spectrum() gives it) in place of the values and f: its pxx "
        "and f.");
    m.def(name, measure, pybind11::arg(valuesName), pybind11::arg("f"), extra..., doc);
}

// power_spectrum for a Spectrum: None reads it from the Spectrum's units; a
// flag that says otherwise is refused.
inline pybind11::object powerSpectrumOf(const SpectrumArgument &s, pybind11::handle powerSpectrum) {
    if (powerSpectrum.is_none()) return pybind11::bool_(s.powers);
    if (PyBool_Check(powerSpectrum.ptr()) && (powerSpectrum.ptr() == Py_True) != s.powers)
        throw pybind11::value_error(std::string("power_spectrum must be ") + (s.powers ? "True" : "False") +
                                    " (or None) for a Spectrum of units " +
                                    (s.powers ? Spectrum::powerUnits : Spectrum::densityUnits));
    return pybind11::reinterpret_borrow<pybind11::object>(powerSpectrum);
}

// Defines the distortion function `name` twice: measure(s, rbw=None, *,
// power_spectrum=None, rest...) for a Spectrum s, rbw defaulting to s.rbw and
// power_spectrum to what its units say; then measure(y, f, rbw, *,
// power_spectrum=False, rest...). `extra` names the rest for both.
template <class... Rest, class... Extra>
void defineDistortionWithSpectrum(
    pybind11::module_ &m, const char *name,
    pybind11::object (*measure)(pybind11::handle, pybind11::handle, pybind11::handle, pybind11::handle, Rest...),
    const char *doc, const Extra &...extra) {
    m.def(
        name,
        [measure](const SpectrumArgument &s, pybind11::handle rbw, pybind11::handle powerSpectrum, Rest... rest) {
            return measure(s.values, s.frequencies, rbw.is_none() ? pybind11::handle(s.rbw) : rbw, powerSpectrumOf(s, powerSpectrum),
                           rest...);
        },
        pybind11::arg("spectrum"), pybind11::arg("rbw") = pybind11::none(), pybind11::kw_only(),
        pybind11::arg("power_spectrum") = pybind11::none(), extra...,
        "The same of a Spectrum (as spectrum() gives it) in place of y and f: its pxx and f, rbw by default its "
        "rbw, power_spectrum by default what its units say (True for V**2).");
    m.def(name, measure, pybind11::arg("y"), pybind11::arg("f"), pybind11::arg("rbw"), pybind11::kw_only(),
          optionArg(option::powerSpectrum), extra..., doc);
}

}  // namespace quillet::python

namespace pybind11::detail {

template <>
struct type_caster<quillet::python::SpectrumArgument> {
    PYBIND11_TYPE_CASTER(quillet::python::SpectrumArgument, const_name("Spectrum"));

    bool load(handle source, bool) {
        // Imported once and kept for the process, as the interpreter keeps
        // the module: no reference is released at exit.
        static PyObject *spectrumClass =
            object(module_::import("quillet._spectral").attr("Spectrum")).release().ptr();
        if (!isinstance(source, reinterpret_borrow<object>(spectrumClass))) return false;
        value.values = source.attr("pxx");
        value.frequencies = source.attr("f");
        value.rbw = source.attr("rbw");
        value.powers = str(source.attr("units")).cast<std::string>() == quillet::Spectrum::powerUnits;
        return true;
    }
};

}  // namespace pybind11::detail
