/*
 * Exposes the table of readout units to Python as thin bindings over the C++ functions.
 * Measurement names become a dict of units, and single unit strings are normalised, classified or
 * given a prefix. No state is kept between calls; where C++ answers with an empty list or an empty
 * optional, the binding turns that into a ValueError or None.
 */
#include "python/src/readout_units.h"

#include <string>

#include "quillet/readout_units.h"

namespace py = pybind11;

namespace quillet::python {

void bindReadoutUnits(py::module_& m) {
    m.def(
        "readout_units",
        [](const std::string& measurement, const std::string& values, const std::string& abscissa,
           const std::string& shown) {
            const std::vector<std::string> names = readoutNames(measurement);
            // An empty list is how readoutNames reports an unknown measurement, so it has to be
            // caught before the loop, which would otherwise leave an empty dict to return.
            if (names.empty()) throw py::value_error("no readouts are known of measurement '" + measurement + "'");
            py::dict units;
            // Each name is looked up with the same three units, and the dict keeps the order of
            // readoutNames.
            for (const std::string& name : names)
                units[py::str(name)] = readoutUnit(measurement, name, QuantityUnits{values, abscissa, shown});
            return units;
        },
        py::arg("measurement"), py::kw_only(), py::arg("values") = "x", py::arg("abscissa") = "t",
        py::arg("shown") = "",
        R"(readout_units(measurement, *, values="x", abscissa="t", shown="") -> dict

The unit of every readout of ``measurement`` ("statistics", "peaks",
"pulse", "jitter", "skew", "chanpower", "obw", "acpr", "thd", "imd"), by
name, made from the unit of the values (the samples, or a spectrum's
linear density) and of the abscissa (the instants, or the frequencies):
readout_units("pulse", values="V", abscissa="s")["rise_slew_rate"] is
"V/s", ["frequency"] "Hz"; "" for counts and indices. An unknown unit is
its letter ("x", "t"), kept in the readouts' ("x/t"). ``shown``: the unit a
spectrum file shows its values in (dBm), for the display values.
ValueError for an unknown measurement.)");
    m.def("unit_symbol", &unitSymbol, py::arg("written"),
          R"(unit_symbol(written) -> str

A unit as a file writes it in the symbols of the readouts: "V DC" -> "V",
"[mV]" -> "mV", "Volt" -> "V", "sec" -> "s"; "" stays "".)");
    m.def("_is_decibel_level", &isDecibelLevel, py::arg("unit"),
          "True for a level in decibels of a unit (dBm, dBV, dBFS), not a ratio (dB, dBc) nor a unit outside "
          "the table of decibel units (dBm/Hz)");
    m.def(
        "_scaled_unit",
        [](const std::string& unit, double value, int digits) -> py::object {
            // The rounding matters at the edge of a prefix: 999.96 to 4 digits is 1000, already
            // outside 1 to 999.
            const std::optional<ScaledUnit> scaled = scaledUnitOf(unit, value, digits);
            if (!scaled) return py::none();
            return py::make_tuple(scaled->exponent, scaled->unit);
        },
        py::arg("unit"), py::arg("value"), py::arg("digits"),
        "(exponent, prefixed unit) that writes `value` in `unit`, rounded to `digits` significant digits, as 1 "
        "to 999; None when none does");
}

}  // namespace quillet::python
