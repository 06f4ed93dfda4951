// A quillet.Spectrum given to a spectral function in place of its two
// arrays, the values (pxx) and the frequencies (f). Bound as the first
// parameter of an overload of its own, tried before the arrays' form: only a
// Spectrum loads, so any other first argument falls through to that form.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

struct SpectrumArgument {
    pybind11::object values;       // the Spectrum's pxx
    pybind11::object frequencies;  // its f
};

// Defines the spectral function `name` twice: measure(s, rest...) for a
// Spectrum s, then measure(values, f, rest...) with the values' parameter
// named `valuesName`; `extra` names the rest (py::arg, py::kw_only) for both.
template <class... Rest, class... Extra>
void defineWithSpectrum(pybind11::module_ &m, const char *name,
                        pybind11::object (*measure)(pybind11::handle, pybind11::handle, Rest...),
                        const char *valuesName, const char *doc, const Extra &...extra) {
    m.def(
        name, [measure](const SpectrumArgument &s, Rest... rest) { return measure(s.values, s.frequencies, rest...); },
        pybind11::arg("spectrum"), extra...,
        "The same of a Spectrum (as spectrum() gives it) in place of the values "
        "and f: its pxx and f.");
    m.def(name, measure, pybind11::arg(valuesName), pybind11::arg("f"), extra..., doc);
}

}  // namespace quillet::python

namespace pybind11::detail {

template <>
struct type_caster<quillet::python::SpectrumArgument> {
    PYBIND11_TYPE_CASTER(quillet::python::SpectrumArgument, const_name("Spectrum"));

    bool load(handle source, bool) {
        if (!isinstance(source, module_::import("quillet._spectral").attr("Spectrum"))) return false;
        value.values = source.attr("pxx");
        value.frequencies = source.attr("f");
        return true;
    }
};

}  // namespace pybind11::detail
