// The unit of every readout, made from the units of what was measured: the
// values (the samples, or a spectrum's y) and the abscissa (the instants, or
// a spectrum's f). One table names each readout's unit in those terms
// ("x/t" for a slew rate, "1/t" for a frequency); the command line, Python
// and the plots all take their units from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// What the readouts of one measurement are made from. An unknown unit is
// its letter: "x" for values, "t" for an abscissa ("f" for a spectrum's),
// which then stand in the readouts' units as they are ("x/t").
struct QuantityUnits {
    std::string values = "x";
    std::string abscissa = "t";
    // The values as a spectrum file shows them (dBm, V^2/Hz), when the
    // measurement works on their linear form; "" when they are `values`.
    std::string shown;
};

// True for an unknown unit: one of those letters, "x", "t", "f" or "y".
bool isUnknownUnit(std::string_view unit);

// A unit as a file writes it, in the symbols readouts are written in:
// "V DC" -> "V", "[mV]" -> "mV", "(Hz)" -> "Hz", "Volt" -> "V", "sec" ->
// "s", "V**2/Hz" -> "V^2/Hz"; "" stays "".
std::string unitSymbol(std::string_view written);

// The unit of readout `name` of `measurement` ("statistics", "peaks",
// "pulse", "jitter", "skew", "chanpower", "obw", "acpr", "thd", "imd"):
// "s", "V/s", "Hz", "%", "dB", ...; "" for a count, an index or a ratio
// without unit. std::invalid_argument for a name the table lacks.
std::string readoutUnit(std::string_view measurement, std::string_view name, const QuantityUnits& units);
// The same, nothing for a name the table lacks.
std::optional<std::string> findReadoutUnit(std::string_view measurement, std::string_view name,
                                           const QuantityUnits& units);

// True for a readout that is a count or an index: a whole number, written
// as one whatever the digits of the other readouts.
bool isCountReadout(std::string_view measurement, std::string_view name);

// The product (power 1) or quotient (power -1) of two units, their common
// factors cancelled: ("V^2/Hz", "Hz", 1) -> "V^2", ("V", "s", -1) -> "V/s",
// ("", "s", -1) -> "Hz".
std::string unitProduct(std::string_view a, std::string_view b, int power);

// The linear unit of a level in decibels: dBm -> mW, dBW -> W, dBV -> V^2,
// dBuV -> µV^2, dBFS -> FS^2 ("" for plain dB or dBc); `unit` itself when it
// is no decibel unit.
std::string linearUnitOf(std::string_view unit);
bool isDecibelUnit(std::string_view unit);
// True for a level in decibels of a unit (dBm, dBV, dBFS), whose linear
// unit is a power; false for a ratio (dB, dBc) and for what is not in the
// table of decibel units (dBm/Hz).
bool isDecibelLevel(std::string_view unit);

// The power of ten of a unit's SI prefix, and the unit without it: "ns" ->
// {-9, "s"}, "MHz" -> {6, "Hz"}, "V/s" -> {0, "V/s"}; {0, unit} when no
// prefix may be put before it (%, dB, V^2, "x"), with `prefixable` false.
struct PrefixedUnit {
    int exponent = 0;
    std::string base;
    bool prefixable = false;
};
PrefixedUnit prefixOf(std::string_view unit);

// The SI prefix of 10^exponent (exponent a multiple of 3 from -15 to 12;
// "µ" for -6): "n", "k", ""; nullptr outside that range.
const char* siPrefix(int exponent);

// The unit that writes values of `unit` whose first digit is at
// 10^decimalExponent as 1 to 999 of it: ("s", -9) -> {-9, "ns"}, ("mV", 3)
// -> {3, "V"} (exponent: the power of ten of the new unit in the old);
// nothing when the unit takes no prefix or none is so large or small.
struct ScaledUnit {
    int exponent;
    std::string unit;
};
std::optional<ScaledUnit> scaledUnit(std::string_view unit, int decimalExponent);

// The same for `value` as it is written with `digits` significant digits
// (0: the fewest that read back to the same bits), its first digit taken
// after rounding: 999.97e-9 s in 4 digits is 1.000e-6, so {-6, "µs"}.
// Nothing as well for zero, NaN and the infinities.
std::optional<ScaledUnit> scaledUnitOf(std::string_view unit, double value, int digits);

// The names of the readouts of `measurement` in the table, in its order.
std::vector<std::string> readoutNames(std::string_view measurement);

}  // namespace quillet
