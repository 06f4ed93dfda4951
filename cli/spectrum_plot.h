// --plot FILE.png of the spectral and distortion subcommands: the drawing is
// made by the Python package's quillet.plot.spectrum (Debian's
// python3-matplotlib), run as `python3 -m quillet plot-spectrum JSON PNG`
// with the measured spectrum and what to mark in a temporary JSON file.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "cli/spectrum_input.h"

namespace quillet::cli {

// The drawing of the spectrum alone; the commands add what they mark, under
// the names of quillet.plot.spectrum's keywords.
nlohmann::ordered_json drawingOf(const InputSpectrum& spectrum);

// Draws into `png`; throws std::runtime_error when the drawing is not made
// (the Python part says why on standard error).
void drawSpectrum(const std::string& png, const nlohmann::ordered_json& drawing);

}  // namespace quillet::cli
