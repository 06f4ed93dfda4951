/*
 * Passes a drawing to the Python part by way of a temporary JSON file, and builds the pieces of
 * that document that describe a record of samples. draw writes the file, closes it, runs Python on
 * it and removes it before reporting a failure as an exception.
 */
#include "cli/drawing.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "cli/block_output.h"
#include "cli/output.h"
#include "cli/python_runner.h"

namespace quillet::cli {

void draw(const std::string& kind, const nlohmann::ordered_json& drawing, const std::string& out) {
    // mkstemp replaces the X's in place, so from then on path names the file that was really
    // created.
    std::string path = (std::filesystem::temp_directory_path() / "quillet-drawing-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("--plot: cannot make a temporary file: " + std::string(std::strerror(errno)));
    // A failed write is only noted here, so that the file is still closed and removed before the
    // exception is thrown.
    bool written = true;
    try {
        const std::string text = jsonText(drawing);
        writeAll(fd, text.data(), text.size());
    } catch (const WriteError&) {
        written = false;
    }
    ::close(fd);
    // The files after "--", so that none starting with '-' reads as an option.
    const int status = written ? runPython({"plot", kind, "--", path, out}) : -1;
    std::remove(path.c_str());
    if (!written) throw std::runtime_error("--plot: cannot write a temporary file");
    if (status != 0) throw std::runtime_error("--plot " + out + ": the drawing failed");
}

nlohmann::ordered_json recordDrawing(const std::vector<double>& t, const ResultArray<double>& x,
                                     const std::string& file) {
    return {{"t", jsonNumbers(t)},
            {"x", jsonNumbers(std::vector<double>(x.begin(), x.end()))},
            {"title", std::filesystem::path(file).filename().string()}};
}

void nameRecord(nlohmann::ordered_json& drawing, const PulseSamples& samples) {
    drawing["x_name"] = samples.xName;
    drawing["t_name"] = samples.tName;
    if (samples.units.values != "x") drawing["x_unit"] = samples.units.values;
    if (samples.units.abscissa != "t") drawing["t_unit"] = samples.units.abscissa;
}

}  // namespace quillet::cli
