// sigrok session files (.sr, format version 2): a ZIP holding "version",
// an INI-style "metadata" and the samples in chunks. For the device of
// capture file "logic-D": logic samples of `unitsize` bytes each (little
// endian, bit X-1 is channel probeX) in "logic-D-1", "logic-D-2", ...; the
// analog channel K (named by analogK) in "analog-D-K-1", ..., as 32-bit
// little-endian floats. The metadata's samplerate ("1 MHz", "250000")
// gives the time base.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

#include "quillet/error.h"
#include "readers/columns_binary_internal.h"
#include "quillet/options.h"

namespace quillet::columns {
namespace {

using Section = std::map<std::string, std::string>;

// Carriage returns count as blanks, so metadata with CRLF line ends parses the same. Text of
// blanks alone gives an empty string.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The first device section of the metadata ("[device 1]"), keys and values
// trimmed; empty when there is none.
Section firstDevice(const std::string& metadata) {
    // Sections before the device, such as a global one, are passed over; once a device section has
    // begun, the next header of any kind ends the search.
    std::istringstream lines(metadata);
    std::string line;
    Section device;
    bool inDevice = false, seen = false;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            if (seen) break;
            inDevice = line.rfind("[device ", 0) == 0;
            seen = inDevice;
            continue;
        }
        const std::size_t equals = line.find('=');
        // Splits at the first '=', so a value may itself contain one. A key given twice keeps its
        // last value.
        if (inDevice && equals != std::string::npos) device[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return device;
}

// A whole number from 0 to 1e6, or nullopt if the key is absent or its value is anything else:
// "16" gives 16, "2.5" nothing. Callers cannot tell the two cases apart and fall back to a default
// for both.
std::optional<std::size_t> countOf(const Section& section, const std::string& key) {
    const auto found = section.find(key);
    if (found == section.end()) return std::nullopt;
    const std::optional<double> value = parseNumber(found->second);
    // The range is tested before the cast, because converting a negative, huge or NaN double to an
    // integer is undefined.
    if (!value || !(*value >= 0 && *value <= 1e6) || *value != static_cast<double>(static_cast<std::size_t>(*value)))
        return std::nullopt;
    return static_cast<std::size_t>(*value);
}

// "1 MHz", "200 kHz", "10 Hz", "250000": samples per second.
std::optional<double> rateOf(const std::string& text) {
    std::string number = text, unit;
    // The unit starts at the first of these letters: "200 kHz" splits into "200 " and "kHz",
    // compared in lower case as "khz" for a factor of 1e3.
    const std::size_t letters = text.find_first_of("kKMGHhz");
    if (letters != std::string::npos) {
        number = text.substr(0, letters);
        unit = trimmed(text.substr(letters));
        std::transform(unit.begin(), unit.end(), unit.begin(), [](unsigned char c) { return std::tolower(c); });
    }
    const std::optional<double> value = parseNumber(number);
    // Factor 0 marks an unknown unit, such as a bare "k", and the next line refuses it together
    // with rates that are zero, negative or not finite.
    const double factor = unit.empty() || unit == "hz" ? 1 : unit == "khz" ? 1e3 : unit == "mhz" ? 1e6
                        : unit == "ghz" ? 1e9 : 0;
    if (!value || factor == 0 || !(*value * factor > 0) || !std::isfinite(*value * factor)) return std::nullopt;
    return *value * factor;
}

// The K of the keys analogK, ascending.
std::vector<std::size_t> analogIndices(const Section& device) {
    std::vector<std::size_t> indices;
    for (const auto& [key, value] : device) {
        // At least one and at most six characters may follow "analog", so stoul below cannot
        // overflow. Channels with an empty name are left out.
        if (key.rfind("analog", 0) != 0 || key.size() == 6 || key.size() > 12 || value.empty()) continue;
        if (!std::all_of(key.begin() + 6, key.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) continue;
        const std::size_t index = std::stoul(key.substr(6));
        if (index > 0) indices.push_back(index);
    }
    // The map orders keys as text, with analog10 before analog2; sorting the numbers restores
    // channel order.
    std::sort(indices.begin(), indices.end());
    return indices;
}

// The chunks `prefix`1, `prefix`2, ... (or `whole` itself, a session of
// one chunk), one after the other.
std::string chunks(const ZipArchive& archive, const std::string& prefix, const std::string& whole) {
    if (!whole.empty() && archive.holds(whole)) return archive.read(whole);
    std::string bytes;
    for (std::size_t k = 1; archive.holds(prefix + std::to_string(k)); ++k) bytes += archive.read(prefix + std::to_string(k));
    return bytes;
}

}  // namespace

// Checks version and metadata, unpacks the logic channels and then the analog ones, narrows them
// to the channel asked for, and leaves the time column and the length check to captureColumns.
ColumnsFile readSigrok(const ZipArchive& archive, const std::string& name, const ColumnsOptions& options) {
    const std::string version = trimmed(archive.read("version"));
    if (version != "2" && version != "1")
        throw FileError(name + ": a sigrok session of format version '" + version + "', unknown (1 and 2 are read)");
    const Section device = firstDevice(archive.read("metadata"));
    if (device.empty()) throw FileError(name + ": a sigrok session whose metadata names no device");
    const auto named = [&](const std::string& key) {
        const auto found = device.find(key);
        return found == device.end() ? std::string() : found->second;
    };
    const std::string captureFile = named("capturefile").empty() ? "logic-1" : named("capturefile");
    // What follows the last '-' selects the analog chunks of the same device: "logic-1" gives "1".
    // Without a '-', npos + 1 wraps to 0 and the whole name is used.
    const std::string deviceNumber = captureFile.substr(captureFile.rfind('-') + 1);
    std::optional<StatedRate> base;
    // A session without a samplerate is accepted and has no time base of its own, but one that is
    // present must be readable.
    if (!named("samplerate").empty()) {
        const std::optional<double> rate = rateOf(named("samplerate"));
        if (!rate) throw FileError(name + ": a sigrok session of the unreadable samplerate '" + named("samplerate") + "'");
        base = StatedRate{*rate, true, "the session's samplerate " + named("samplerate")};
    }

    std::vector<Channel> channels;
    const std::size_t probes = countOf(device, "total probes").value_or(0);
    const std::size_t unitSize = countOf(device, "unitsize").value_or(1);
    if (probes > 0) {
        // The limit on probes keeps the byte index below unitSize in the loop: 16 channels need
        // samples of at least 2 bytes.
        if (unitSize < 1 || unitSize > 8 || probes > 8 * unitSize)
            throw FileError(name + ": a sigrok session of " + std::to_string(probes) + " logic channels in samples of " +
                            std::to_string(unitSize) + " bytes");
        const std::string logic = chunks(archive, captureFile + "-", captureFile);
        // The division drops an incomplete sample at the end, so the loop stays inside the data.
        const std::size_t samples = logic.size() / unitSize;
        for (std::size_t probe = 1; probe <= probes; ++probe) {
            const std::string probeName = named("probe" + std::to_string(probe));
            if (probeName.empty()) continue;  // a channel not captured
            // Channels are numbered from 1, bits from 0: probe 10 is bit 1 of byte 1.
            const std::size_t byte = (probe - 1) / 8;
            const unsigned bit = (probe - 1) % 8;
            ColumnBuilder column;
            double* out = column.spare(samples);
            for (std::size_t k = 0; k < samples; ++k) {
                pollEveryBlock(k);
                // The cast keeps a byte above 127 from being shifted as a negative number; the
                // mask leaves 0 or 1.
                out[k] = (static_cast<unsigned char>(logic[k * unitSize + byte]) >> bit) & 1U;
            }
            column.added(samples);
            // The position comes from the probe number, not from the place in the list, so
            // channels not captured leave gaps in the positions.
            channels.push_back(Channel{probeName, "", static_cast<std::int64_t>(probe - 1), column.take()});
        }
    }
    for (const std::size_t index : analogIndices(device)) {
        const std::string analogName = named("analog" + std::to_string(index));
        const std::string bytes = chunks(archive, "analog-" + deviceNumber + "-" + std::to_string(index) + "-", "");
        // The block points into `bytes`, which must stay alive until decodeSamples has returned.
        // Dividing by 4 drops an incomplete last float.
        SampleBlock block{bytes.data(), bytes.size() / 4, 1, false, SampleType{SampleType::Float, 4, false}};
        // One channel and no choice among channels give exactly one column, so samples[0] below
        // exists even if there are no chunks.
        std::vector<ResultArray<double>> samples = decodeSamples(block, std::nullopt);
        channels.push_back(Channel{analogName, "", static_cast<std::int64_t>(index - 1), std::move(samples[0])});
    }
    if (channels.empty()) throw FileError(name + ": a sigrok session without a logic or analog channel");
    if (options.channel) {
        // Looked up by position rather than by index, since the positions may have gaps; for the
        // same reason the error lists those that exist.
        const auto chosen = std::find_if(channels.begin(), channels.end(),
                                         [&](const Channel& c) { return c.position == *options.channel; });
        if (chosen == channels.end()) {
            std::string list;
            for (const Channel& c : channels) list += (list.empty() ? "" : ", ") + std::to_string(c.position);
            throw OptionError("channel", "be a channel of " + name + " (" + list + "), not " +
                                             std::to_string(*options.channel));
        }
        // Moved out before clear(), which destroys the element that `chosen` points to.
        Channel only = std::move(*chosen);
        channels.clear();
        channels.push_back(std::move(only));
    }
    // Lengths are compared after the choice, so a single channel can be read from a session whose
    // logic and analog channels differ in length.
    return captureColumns(name, std::move(channels), base, options);
}

}  // namespace quillet::columns
