/*
 * Turns a spectrum into the JSON the plotting part draws.
 */
#include "cli/spectrum_plot.h"

#include "cli/drawing.h"
#include "cli/output.h"

namespace quillet::cli {

nlohmann::ordered_json drawingOf(const InputSpectrum& spectrum) {
    nlohmann::ordered_json drawing{{"pxx", jsonNumbers(spectrum.y)}, {"f", jsonNumbers(spectrum.f)}};
    // The units the file shows (an unknown one left out).
    const QuantityUnits& units = spectrum.units;
    // `shown` is empty once y is itself the linear density, as after readDensityInput; the label
    // then comes from `values`, so axis and numbers agree.
    const std::string& y = units.shown.empty() ? units.values : units.shown;
    if (!isUnknownUnit(units.abscissa)) drawing["f_unit"] = units.abscissa;
    if (!isUnknownUnit(y)) drawing["y_unit"] = y;
    return drawing;
}

void drawSpectrum(const std::string& png, const nlohmann::ordered_json& drawing) { draw("spectrum", drawing, png); }

}  // namespace quillet::cli
