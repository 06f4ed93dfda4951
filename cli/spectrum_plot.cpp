#include "cli/spectrum_plot.h"

#include "cli/drawing.h"
#include "cli/output.h"

namespace quillet::cli {

nlohmann::ordered_json drawingOf(const InputSpectrum& spectrum) {
    return nlohmann::ordered_json{{"pxx", jsonNumbers(spectrum.y)}, {"f", jsonNumbers(spectrum.f)}};
}

void drawSpectrum(const std::string& png, const nlohmann::ordered_json& drawing) { draw("spectrum", drawing, png); }

}  // namespace quillet::cli
