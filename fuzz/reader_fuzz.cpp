// Fuzz target: any byte string as a file for the readers. The first byte
// chooses: 0 quillet::readColumns on the bytes in memory (the delimiter and
// decimal mark found), then columns (at most 16, spread over the file) taken
// by number and by name as the command line takes them; 1 the same with the
// delimiter, decimal mark, lines to skip and whether audio cut short is read
// given by the second byte; 2 the pulse samples from the bytes as a file; 3
// the same as value changes held until the next row (--steps); 4 the bytes
// as a raw sample dump, its sample type, byte order, channels and header
// bytes given by the second byte. HDF5 files are left out: libhdf5 itself
// reads through null pointers and leaks on malformed ones (its faults, not
// the reader's, which the tests cover). A refused file
// is a FileError or a UsageError; anything else thrown fails the run, as do
// the sanitizers' reports.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/csv_table.h"
#include "cli/pulse_input.h"
#include "cli/usage_error.h"
#include "quillet/columns_file.h"

namespace {

using namespace quillet::cli;

// The file the pulse reader opens: one per process, rewritten for every input.
std::string fileFor() { return "/tmp/quillet-fuzz-readers-" + std::to_string(getpid()); }

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

quillet::ColumnsOptions optionsOf(uint8_t choice) {
    static const char delimiters[] = {',', ';', '\t', ' '};
    quillet::ColumnsOptions options;
    options.delimiter = delimiters[choice % 4];
    options.decimal = (choice / 4) % 2 == 0 ? '.' : ',';
    options.skipRows = (choice / 8) % 4;
    options.allowTruncated = (choice / 32) % 2 == 1;
    return options;
}

// Columns taken by number and by name: at most this many, spread over the
// file (each choice looks through every column, so all of a wide file's
// would cost the square of its columns).
constexpr size_t ChosenColumns = 16;

quillet::ColumnsOptions rawOptionsOf(uint8_t choice) {
    static const char* const formats[] = {"int8", "uint8", "int16", "uint16", "int32", "float32", "float64"};
    quillet::ColumnsOptions options;
    options.format = formats[choice % 7];
    options.endian = (choice / 7) % 2 == 0 ? "little" : "big";
    options.interleaved = 1 + (choice / 14) % 4;
    options.headerBytes = (choice / 56) % 4;
    options.allowTruncated = true;
    return options;
}

void readTable(const uint8_t* data, size_t size, const quillet::ColumnsOptions& options) {
    const quillet::ColumnsFile file = quillet::readColumns(reinterpret_cast<const char*>(data), size, "fuzz", options);
    if (file.names.size() != file.columns.size() || file.positions.size() != file.columns.size()) std::abort();
    for (size_t k = 0; k < file.columns.size(); ++k)
        if (file.columns[k].size() != file.columns[0].size()) std::abort();
    const size_t step = (file.columns.size() + ChosenColumns - 1) / ChosenColumns;
    for (size_t k = 0; k < file.columns.size(); k += std::max<size_t>(step, 1)) {
        for (const std::string& selector : {std::to_string(k + 1), file.names[k]}) {
            try {
                columnOf(file, selector);
            } catch (const UsageError&) {
            }
        }
    }
}

void readPulse(const uint8_t* data, size_t size, bool steps) {
    const std::string path = fileFor();
    writeFile(path, data, size);
    PulseInputOptions options;
    options.file = path;
    options.steps = steps;
    try {
        PulseSamples samples = std::move(readPulseChannels(options, {""}).front());
        if (steps && !samples.t.empty()) holdValues(samples);
    } catch (const UsageError&) {
    }
    std::remove(path.c_str());
}

// True when the bytes after the reader's choice are an HDF5 file's.
bool isHdf5(const uint8_t* data, size_t size) {
    constexpr char magic[] = "\x89HDF\r\n\x1a\n";
    const size_t at = data[0] % 5 == 1 || data[0] % 5 == 4 ? 2 : 1;
    return size >= at + 8 && std::memcmp(data + at, magic, 8) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || isHdf5(data, size)) return 0;
    const uint8_t reader = data[0] % 5;
    try {
        if (reader == 0) readTable(data + 1, size - 1, {});
        if (reader == 1) readTable(data + 2, size - 2, optionsOf(data[1]));
        if (reader == 2 || reader == 3) readPulse(data + 1, size - 1, reader == 3);
        if (reader == 4) readTable(data + 2, size - 2, rawOptionsOf(data[1]));
    } catch (const quillet::FileError&) {
    }
    return 0;
}
