// Fuzz target: any byte string as a file for the command line's readers.
// The first byte chooses the reader: 0 the CSV table of stats and peaks
// (every column taken by number and by name), 1 the pulse samples from CSV,
// 2 the same as value changes held until the next row (--steps), 3 the
// pulse samples from WAV. A refused file is a UsageError; anything else
// thrown fails the run, as do the sanitizers' reports.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/csv_table.h"
#include "cli/pulse_input.h"
#include "cli/usage_error.h"

namespace {

using namespace quillet::cli;

// The file the readers open: one per process, rewritten for every input.
std::string fileFor(const char* suffix) {
    return "/tmp/quillet-fuzz-readers-" + std::to_string(getpid()) + suffix;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

void readTable(const std::string& path) {
    const CsvTable table = readCsv(path);
    for (size_t c = 1; c <= table.columns.size(); ++c) csvColumn(table, std::to_string(c));
    for (const std::string& name : table.names) csvColumn(table, name);
}

void readPulse(const std::string& path, bool steps) {
    PulseInputOptions options;
    options.file = path;
    options.steps = steps;
    PulseSamples samples = readPulseSamples(options);
    if (steps && !samples.t.empty()) holdValues(samples);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t reader = data[0] % 4;
    const std::string path = fileFor(reader == 3 ? ".wav" : ".csv");
    writeFile(path, data + 1, size - 1);
    try {
        if (reader == 0) readTable(path);
        else readPulse(path, reader == 2);
    } catch (const UsageError&) {
    }
    std::remove(path.c_str());
    return 0;
}
