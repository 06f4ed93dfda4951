/*
 * Draws a record by handing it to the Python part of the tool. levelArguments and nameArguments
 * turn settings and names into option words; drawRecord takes a list of words, writes the samples
 * as raw doubles to a temporary file, runs the drawing on it and removes the file again.
 */
#include "cli/record_plot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "cli/python_runner.h"
#include "quillet/options.h"

namespace quillet::cli {
namespace {

std::string listOf(const double* values, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += (i ? "," : "") + numberText(values[i]);
    return text;
}

}  // namespace

std::vector<std::string> levelArguments(const BilevelOptions& b, const std::string& file) {
    std::vector<std::string> args{"--tolerance=" + numberText(b.tolerance),
                                  "--ref-levels=" + listOf(b.refLevels.data(), 3),
                                  "--title=" + std::filesystem::path(file).filename().string()};
    if (b.stateLevels) args.push_back("--state-levels=" + listOf(b.stateLevels->data(), 2));
    if (b.xLim) args.push_back("--x-lim=" + listOf(b.xLim->data(), 2));
    return args;
}

std::vector<std::string> nameArguments(const PulseSamples& samples) {
    std::vector<std::string> args{"--x-name=" + samples.xName, "--t-name=" + samples.tName};
    // x and t are the fallback units used when the file states none, so they are not passed on.
    if (samples.units.values != "x") args.push_back("--x-unit=" + samples.units.values);
    if (samples.units.abscissa != "t") args.push_back("--t-unit=" + samples.units.abscissa);
    return args;
}

void drawRecord(std::vector<std::string> arguments, const std::vector<double>& t, const ResultArray<double>& x,
                const std::string& out) {
    // mkstemp replaces the six X in place, so path holds the real name afterwards.
    std::string path = (std::filesystem::temp_directory_path() / "quillet-record-XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error(std::string("--plot: cannot make a temporary file: ") + std::strerror(errno));
    // All instants come first, then all samples: 3 of each make 48 bytes, with x starting at byte
    // 24.
    std::vector<double> data = t;
    data.insert(data.end(), x.begin(), x.end());
    const auto* bytes = reinterpret_cast<const char*>(data.data());
    size_t left = data.size() * sizeof(double);
    bool written = true;
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is repeated.
        const ssize_t n = ::write(fd, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        bytes += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
    // The files after "--", so that none starting with '-' reads as an option.
    arguments.insert(arguments.end(), {"--", path, out});
    const int status = written ? runPythonPartAndWait(arguments) : -1;
    // Removed before either throw below, so a failed drawing leaves no file behind.
    std::remove(path.c_str());
    if (!written) throw std::runtime_error("--plot: cannot write a temporary file");
    if (status != 0) throw std::runtime_error("--plot " + out + ": the drawing failed");
}

}  // namespace quillet::cli
