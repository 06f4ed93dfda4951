#include "cli/spectrum_plot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "cli/output.h"
#include "cli/python_runner.h"

namespace quillet::cli {
namespace {

// Writes all of `text` to `fd`; false on a write error.
bool writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

nlohmann::ordered_json drawingOf(const InputSpectrum& spectrum) {
    nlohmann::ordered_json drawing{{"pxx", jsonNumbers(spectrum.y)}, {"f", jsonNumbers(spectrum.f)}};
    // The units the file shows (an unknown one left out).
    const QuantityUnits& units = spectrum.units;
    const std::string& y = units.shown.empty() ? units.values : units.shown;
    if (!isUnknownUnit(units.abscissa)) drawing["f_unit"] = units.abscissa;
    if (!isUnknownUnit(y)) drawing["y_unit"] = y;
    return drawing;
}

void drawSpectrum(const std::string& png, const nlohmann::ordered_json& drawing) {
    std::string path = (std::filesystem::temp_directory_path() / "quillet-spectrum-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("--plot: cannot make a temporary file: " + std::string(std::strerror(errno)));
    const bool written = writeAll(fd, drawing.dump());
    ::close(fd);
    const int status = written ? runPythonPartAndWait({"plot-spectrum", path, png}) : -1;
    std::remove(path.c_str());
    if (!written) throw std::runtime_error("--plot: cannot write a temporary file");
    if (status != 0) throw std::runtime_error("--plot " + png + ": not drawn");
}

}  // namespace quillet::cli
