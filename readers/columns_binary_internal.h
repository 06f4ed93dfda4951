// The binary captures of readColumns: NumPy .npy and .npz, sigrok sessions,
// HDF5 files and raw sample dumps, each read from the bytes of the whole
// file (a read-only mapping of a regular file, or a stream read to its end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quillet/columns_file.h"
#include "readers/columns_internal.h"

namespace quillet::columns {

// One stored sample: a signed or unsigned integer or an IEEE float of
// `bytes` bytes (float: 2, 4 or 8), in the given byte order.
struct SampleType {
    enum Kind { Signed, Unsigned, Float } kind = Float;
    std::size_t bytes = 8;
    bool bigEndian = false;
};

// The sample type of a raw dump's --format name ("int16", "float32", ...).
std::optional<SampleType> sampleTypeNamed(const std::string& name);
// Its name, for messages: "int16", "float64".
std::string sampleTypeName(const SampleType& type);

// The samples at `data`: `frames` frames of `channels` samples each, frame
// after frame (interleaved) or, `channelAfterChannel`, all of channel 0
// then all of channel 1 ...; value * scale + offset. Only `only` when given
// (0-based, < channels). Converted a block of frames at a time, polling the
// interrupt request between blocks; when `data` lies in a private mapping of
// a file (`fileMapping`), the pages of each block converted are given back
// (read again from the file if touched), so that a deep record costs its
// columns and not its file as well.
struct SampleBlock {
    const char* data = nullptr;
    std::size_t frames = 0;
    std::size_t channels = 1;
    bool channelAfterChannel = false;
    SampleType type;
    double scale = 1;
    double offset = 0;
    bool fileMapping = false;
};
std::vector<ResultArray<double>> decodeSamples(const SampleBlock& block, std::optional<std::size_t> only);
// The bits of the block's integer codes when its scale and offset read them
// at full scale 1 as an audio file's are (signed: code / 2^(bits - 1);
// unsigned: that minus 1); 0 otherwise (floats, codes read as they are).
int fullScaleBits(const SampleBlock& block);

// A capture's channels as readColumns gives them: with a time base (the
// file's, or the options' sample interval or rate, which win over it),
// first a column "time" in seconds, sampleRate and timeBase. Channels of
// different lengths are refused (FileError naming each length).
struct StatedRate {
    double value;           // samples per second when isRate, else seconds per sample
    bool isRate;
    std::string statement;  // where it was read: "the session's samplerate 1 MHz", "the attribute dt", "rate"
};
struct Channel {
    std::string name;
    std::string unit;
    std::int64_t position = 0;
    ResultArray<double> samples;
};
ColumnsFile captureColumns(const std::string& name, std::vector<Channel> channels, std::optional<StatedRate> fileTimeBase,
                           const ColumnsOptions& options);

// The channel of options.channel among `count`, refused (OptionError) when
// the file has no such channel.
std::optional<std::size_t> chosenChannel(const ColumnsOptions& options, std::size_t count, const std::string& name);

// The kind of container the first bytes show: "npy", "zip", "hdf5", or the
// name of a known kind of file that holds no capture ("a gzip file", ...)
// prefixed by '!'; "" for text.
std::string binaryKindOf(const char* data, std::size_t size);
constexpr std::size_t BinaryMagicBytes = 8;

// The readers, from the bytes of a whole file (`fileMapping`: a private
// read-only mapping of it).
ColumnsFile readBinary(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options,
                       bool fileMapping = false);
ColumnsFile readNpy(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options,
                    bool fileMapping = false);
ColumnsFile readZip(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options);
ColumnsFile readHdf5(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options);
ColumnsFile readRaw(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options,
                    bool fileMapping = false);

// The entries of a ZIP archive in memory, through libzip.
class ZipArchive {
public:
    ZipArchive(const char* data, std::size_t size, const std::string& name);
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();
    const std::vector<std::string>& names() const { return names_; }
    bool holds(const std::string& entry) const;
    // The bytes of `entry`, decompressed; FileError when they cannot be read.
    std::string read(const std::string& entry) const;

private:
    struct zip* archive_ = nullptr;
    std::string name_;
    std::vector<std::string> names_;
};

// A sigrok session (a ZIP with "metadata" and "version"): the analog and
// logic channels of its first device, named as its metadata names them.
ColumnsFile readSigrok(const ZipArchive& archive, const std::string& name, const ColumnsOptions& options);

// A .npy array parsed: its sample type, its shape (one or two dimensions)
// and where its data start; FileError for another .npy.
struct NpyArray {
    SampleType type;
    std::vector<std::size_t> shape;
    bool fortranOrder = false;
    std::size_t dataOffset = 0;
};
NpyArray parseNpy(const char* data, std::size_t size, const std::string& name);

}  // namespace quillet::columns
