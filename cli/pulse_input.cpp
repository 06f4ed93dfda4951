#include "cli/pulse_input.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/numbers.h"
#include "cli/usage_error.h"

namespace quillet::cli {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text;
}

std::vector<std::string> cellsOf(std::string_view line) {
    std::vector<std::string> cells;
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        cells.emplace_back(trimmed(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) return cells;
        start = comma + 1;
    }
}

std::optional<std::vector<double>> numbersOf(const std::vector<std::string>& cells) {
    std::vector<double> values;
    for (const std::string& cell : cells) {
        const std::optional<double> value = parseNumber(cell);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

bool endsWithWav(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".wav";
}

size_t columnIndex(const std::string& source, const std::vector<std::string>& names, size_t count,
                   const std::string& selector) {
    for (size_t c = 0; c < names.size(); ++c)
        if (names[c] == selector) return c;
    const std::optional<double> index = parseNumber(selector);
    if (index && *index >= 1 && *index <= static_cast<double>(count) && *index == static_cast<double>(static_cast<size_t>(*index)))
        return static_cast<size_t>(*index) - 1;
    throw UsageError(source + ": no column '" + selector + "' (columns 1 to " + std::to_string(count) + ")");
}

PulseSamples readCsvSamples(std::istream& in, const PulseInputOptions& options) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (lines.empty() && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (trimmed(line).empty()) continue;
        lines.push_back(line);
    }
    const std::string& source = options.file;
    if (lines.empty()) throw UsageError(source + ": the file is empty");
    // The data block: numeric lines of one width, from the end backwards.
    std::vector<std::vector<double>> rows;
    size_t width = 0;
    size_t first = lines.size();
    while (first > 0) {
        const std::vector<std::string> cells = cellsOf(lines[first - 1]);
        const std::optional<std::vector<double>> values = numbersOf(cells);
        if (!values || (width != 0 && values->size() != width)) break;
        width = values->size();
        rows.push_back(*values);
        --first;
    }
    if (rows.empty()) throw UsageError(source + ": the last line is not a row of numbers");
    std::reverse(rows.begin(), rows.end());
    std::vector<std::string> names;
    if (first > 0) {
        std::vector<std::string> header = cellsOf(lines[first - 1]);
        if (header.size() == width) names = std::move(header);
    }
    PulseSamples samples;
    const bool single = width == 1;
    const size_t xColumn = columnIndex(source, names, width, !options.x.empty() ? options.x : single ? "1" : "2");
    for (const std::vector<double>& row : rows) samples.x.push_back(row[xColumn]);
    if (!options.t.empty() || !single) {
        const size_t tColumn = columnIndex(source, names, width, !options.t.empty() ? options.t : "1");
        for (const std::vector<double>& row : rows) samples.t.push_back(row[tColumn]);
    }
    return samples;
}

PulseSamples readWavSamples(const PulseInputOptions& options) {
    SF_INFO info{};
    SNDFILE* file = sf_open(options.file.c_str(), SFM_READ, &info);
    if (file == nullptr) throw UsageError(options.file + ": cannot read as WAV: " + sf_strerror(nullptr));
    const std::optional<double> channel = parseNumber(options.channel.empty() ? "1" : options.channel);
    if (!channel || *channel < 1 || *channel > info.channels || *channel != static_cast<double>(static_cast<int>(*channel))) {
        sf_close(file);
        throw UsageError("--channel " + options.channel + ": the file has channels 1 to " +
                         std::to_string(info.channels));
    }
    std::vector<double> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    PulseSamples samples;
    const size_t c = static_cast<size_t>(*channel) - 1;
    for (sf_count_t i = 0; i < read; ++i)
        samples.x.push_back(frames[static_cast<size_t>(i) * static_cast<size_t>(info.channels) + c]);
    samples.sampleInterval = 1.0 / info.samplerate;
    return samples;
}

}  // namespace

PulseSamples readPulseSamples(const PulseInputOptions& options) {
    if (endsWithWav(options.file)) return readWavSamples(options);
    if (options.file == "-") return readCsvSamples(std::cin, options);
    std::ifstream file(options.file, std::ios::binary);
    if (!file) throw UsageError(options.file + ": cannot open: " + std::strerror(errno));
    return readCsvSamples(file, options);
}

void holdValues(PulseSamples& samples) {
    std::vector<double> x, t;
    for (size_t k = 0; k < samples.x.size(); ++k) {
        if (k > 0) {
            t.push_back(samples.t[k]);
            x.push_back(samples.x[k - 1]);
        }
        t.push_back(samples.t[k]);
        x.push_back(samples.x[k]);
    }
    samples.x = std::move(x);
    samples.t = std::move(t);
}

}  // namespace quillet::cli
