// --plot FILE.png of the spectral and distortion subcommands, drawn by the
// Python package's quillet.plot.spectrum (cli/drawing.h) from the measured
// spectrum and what the command marks.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "cli/spectrum_input.h"

namespace quillet::cli {

// The drawing of the spectrum alone; the commands add what they mark, under
// the names of quillet.plot.spectrum's keywords.
nlohmann::ordered_json drawingOf(const InputSpectrum& spectrum);

// Draws into `png`; throws std::runtime_error when the drawing is not made.
void drawSpectrum(const std::string& png, const nlohmann::ordered_json& drawing);

}  // namespace quillet::cli
