// The units of readouts: made from the values' and the abscissa's units by
// one table, a file's units read as symbols, and the SI prefixes.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quillet/quillet.h"

namespace quillet::test {
namespace {

// One lookup and the unit it must give. The last of the three units may be empty: main_power_db
// then gets its decibel unit from the first, V^2/Hz leading to dBV.
struct UnitCase {
    const char* measurement;
    const char* name;
    QuantityUnits units;
    const char* unit;
};

// Covers units that are copied, such as x_at_max in s, and units that are worked out. A power is
// the density's unit times the abscissa's, so V^2/Hz with Hz gives V^2. A frequency is one over
// the abscissa's unit, written Hz for s but 1/ms for ms.
TEST(ReadoutUnitsTest, EachReadoutsUnitIsMadeFromTheMeasuredUnits) {
    const std::vector<UnitCase> cases = {
        {"pulse", "rise_time", {"V", "s", ""}, "s"},
        {"pulse", "rise_slew_rate", {"V", "s", ""}, "V/s"},
        {"pulse", "frequency", {"V", "s", ""}, "Hz"},
        {"pulse", "frequency", {"V", "ms", ""}, "1/ms"},
        {"pulse", "rise_overshoot", {"V", "s", ""}, "%"},
        {"pulse", "rising_count", {"V", "s", ""}, ""},
        {"pulse", "slew_rates", {"mV", "s", ""}, "mV/s"},  // a per-transition array by its plural
        {"pulse", "rise_slew_rate", {"x", "t", ""}, "x/t"},  // unknown units keep their letters
        {"statistics", "x_at_max", {"V", "s", ""}, "s"},
        {"peaks", "indices", {"V", "s", ""}, ""},
        {"peaks", "prominences", {"V", "s", ""}, "V"},
        {"chanpower", "power", {"V^2/Hz", "Hz", ""}, "V^2"},
        {"chanpower", "power", {"V**2/Hz", "Hz", ""}, "V^2"},
        {"thd", "power", {"mW/Hz", "Hz", "dBm"}, "mW"},
        {"thd", "display_values", {"mW/Hz", "Hz", "dBm"}, "dBm"},
        {"thd", "frequencies", {"mW/Hz", "Hz", "dBm"}, "Hz"},
        {"imd", "power_db", {"mW/Hz", "Hz", "dBm"}, "dBm"},
        {"acpr", "main_power_db", {"V^2/Hz", "Hz", ""}, "dBV"},
        {"thd", "enob", {"V^2/Hz", "Hz", ""}, "bit"},
    };
    for (const UnitCase& c : cases)
        EXPECT_EQ(readoutUnit(c.measurement, c.name, c.units), c.unit) << c.measurement << " " << c.name;
    EXPECT_THROW(readoutUnit("pulse", "no_such_readout", {}), std::invalid_argument);
}

// Having no unit differs from having an empty one: rising_count is in the table with "", while
// these names are not there at all. For them findReadoutUnit returns an empty optional and
// readoutUnit throws.
TEST(ReadoutUnitsTest, NamesTheTableLacksHaveNoUnit) {
    const QuantityUnits units{"V", "s", ""};
    for (const char* name : {"direction", "polarity_name", ""}) {
        EXPECT_FALSE(findReadoutUnit("pulse", name, units)) << name;
        EXPECT_THROW(readoutUnit("pulse", name, units), std::invalid_argument) << name;
    }
    EXPECT_EQ(findReadoutUnit("imd", "powers_db", {"mW/Hz", "Hz", ""}), "dBm");  // the first word's plural
}

// The answer comes from the measurement and the readout's name alone; no value is passed in.
TEST(ReadoutUnitsTest, CountsAreTold) {
    EXPECT_TRUE(isCountReadout("pulse", "rising_count"));
    EXPECT_TRUE(isCountReadout("peaks", "indices"));
    EXPECT_FALSE(isCountReadout("peaks", "left_ips"));  // a fractional sample position
    EXPECT_FALSE(isCountReadout("pulse", "rise_time"));
}

// Brackets, outer blanks and a trailing DC are dropped, spelled-out names become symbols and **
// becomes ^. An empty unit stays empty.
TEST(ReadoutUnitsTest, FileUnitsReadAsSymbols) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"V DC", "V"}, {"[mV]", "mV"}, {"(Hz)", "Hz"}, {"Volt", "V"}, {"sec", "s"},
        {"V**2/Hz", "V^2/Hz"}, {"", ""}, {" dBm ", "dBm"}, {"percent", "%"},
    };
    for (const auto& [written, symbol] : cases) EXPECT_EQ(unitSymbol(written), symbol) << written;
}

// The last argument is the power of the second unit: 1 multiplies, -1 divides. In V^2/Hz times Hz
// the powers of Hz add up to 0 and it drops out; V over V leaves an empty unit.
TEST(ReadoutUnitsTest, ProductsCancelTheirCommonFactors) {
    EXPECT_EQ(unitProduct("V^2/Hz", "Hz", 1), "V^2");
    EXPECT_EQ(unitProduct("V", "s", -1), "V/s");
    EXPECT_EQ(unitProduct("", "s", -1), "Hz");
    EXPECT_EQ(unitProduct("", "Hz", -1), "s");
    EXPECT_EQ(unitProduct("V", "V", 1), "V^2");
    EXPECT_EQ(unitProduct("V", "V", -1), "");
    // Gives the unit a decibel unit is taken of; a unit that is not in decibels comes back
    // unchanged.
    EXPECT_EQ(linearUnitOf("dBm"), "mW");
    EXPECT_EQ(linearUnitOf("dBV"), "V^2");
    EXPECT_EQ(linearUnitOf("V"), "V");
}

// `decimalExponent` is the value's power of ten in `unit`; `exponent` is the power taken out when
// the value is written in `scaled`. Both are relative to `unit`, not to the unit without its
// prefix.
struct ScaleCase {
    const char* unit;
    int decimalExponent;
    int exponent;
    const char* scaled;
};

// The exponent goes down to a multiple of three: -8 in s becomes -9, so 1e-8 s reads as 10 ns. A
// unit's own prefix is taken into account: 0.1 mV has exponent -1, goes to -3 and reads as 100
// microvolts. The bytes C2 B5 are the micro sign in UTF-8.
TEST(ReadoutUnitsTest, PrefixesWriteValuesAsOneTo999OfThem) {
    const std::vector<ScaleCase> cases = {
        {"s", -9, -9, "ns"}, {"s", -8, -9, "ns"}, {"s", -10, -12, "ps"}, {"s", 0, 0, "s"},
        {"Hz", 7, 6, "MHz"}, {"mV", 3, 3, "V"}, {"mV", 0, 0, "mV"}, {"mV", -1, -3, "\xC2\xB5V"}, {"mV", 1, 0, "mV"}, {"V/s", 8, 6, "MV/s"},
        {"\xC2\xB5s", 3, 3, "ms"},
    };
    for (const ScaleCase& c : cases) {
        const std::optional<ScaledUnit> scaled = scaledUnit(c.unit, c.decimalExponent);
        ASSERT_TRUE(scaled) << c.unit << " " << c.decimalExponent;
        EXPECT_EQ(scaled->exponent, c.exponent) << c.unit << " " << c.decimalExponent;
        EXPECT_EQ(scaled->unit, c.scaled) << c.unit << " " << c.decimalExponent;
    }
    // An empty optional tells these apart from a unit that needs no scaling, which comes back with
    // exponent 0.
    for (const char* unit : {"%", "dB", "dBm", "V^2", "V^2/Hz", "x", "t", "bit", ""})
        EXPECT_FALSE(scaledUnit(unit, -9)) << unit;  // no prefix before these
    EXPECT_FALSE(scaledUnit("s", -20));           // below the prefixes there are
}

struct RoundedScaleCase {
    double value;
    int digits;
    int exponent;
    const char* scaled;
};

// Rounding comes before the choice of prefix; otherwise 999.97e-9 s at 4 digits would read as 1000
// ns. At 6 digits it stays 999.970 ns. The sign plays no part, and 0.5e-9 goes down to 500 ps.
TEST(ReadoutUnitsTest, PrefixesAreThoseOfTheRoundedValue) {
    const std::vector<RoundedScaleCase> cases = {
        {999.97e-9, 4, -6, "\xC2\xB5s"},  // 1.000e-06 once rounded
        {999.97e-9, 6, -9, "ns"},
        {999.97e-9, 0, -9, "ns"},           // the shortest digits keep it below
        {-999.97e-9, 4, -6, "\xC2\xB5s"},
        {999.9996e-9, 6, -6, "\xC2\xB5s"},
        {0.5e-9, 6, -12, "ps"},
    };
    for (const RoundedScaleCase& c : cases) {
        const std::optional<ScaledUnit> scaled = scaledUnitOf("s", c.value, c.digits);
        ASSERT_TRUE(scaled) << c.value << " " << c.digits;
        EXPECT_EQ(scaled->exponent, c.exponent) << c.value << " " << c.digits;
        EXPECT_EQ(scaled->unit, c.scaled) << c.value << " " << c.digits;
    }
    // Zero, NaN and infinity have no decimal exponent to choose a prefix by. The casts give the
    // list a single type, as NAN and INFINITY are floats.
    for (double value : {0.0, double(NAN), double(INFINITY)}) EXPECT_FALSE(scaledUnitOf("s", value, 6)) << value;
}

}  // namespace
}  // namespace quillet::test
