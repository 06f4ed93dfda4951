// Binary captures told by their first bytes, and the options that describe
// them. A file of a known kind that holds no samples (compressed, an image,
// a program) and any other file with a NUL byte in its first line is
// refused with what it is, rather than read as text.
#include <cstring>
#include <string_view>

#include "readers/columns_binary_internal.h"
#include "quillet/options.h"

namespace quillet::columns {
namespace {

struct Magic {
    std::string_view bytes;
    const char* kind;
};

constexpr Magic magics[] = {
    {"\x93NUMPY", "npy"},
    {"PK\x03\x04", "zip"},
    {"PK\x05\x06", "zip"},  // an empty archive
    {"\x89HDF\r\n\x1a\n", "hdf5"},
    {"\x1f\x8b", "!a gzip-compressed file"},
    {"BZh", "!a bzip2-compressed file"},
    {"\xfd" "7zXZ", "!an xz-compressed file"},
    {"\x28\xb5\x2f\xfd", "!a zstd-compressed file"},
    {"7z\xbc\xaf\x27\x1c", "!a 7-Zip archive"},
    {"\x89PNG", "!a PNG image"},
    {"\xff\xd8\xff", "!a JPEG image"},
    {"%PDF-", "!a PDF document"},
    {"\x7f" "ELF", "!a program (ELF)"},
    {"OggS", "!an Ogg stream"},
};

}  // namespace

std::string binaryKindOf(const char* data, std::size_t size) {
    const std::string_view head(data, std::min(size, BinaryMagicBytes));
    for (const Magic& magic : magics)
        if (head.substr(0, magic.bytes.size()) == magic.bytes) return magic.kind;
    // A NUL byte before the first line end: no text table. (A NUL further on
    // is a faulty cell, which the text reader names by line and column.)
    if (head.substr(0, head.find('\n')).find('\0') != std::string_view::npos) return "!a binary file of a kind not read here";
    return "";
}

ColumnsFile readBinary(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options,
                       bool fileMapping) {
    if (!options.format.empty()) return readRaw(data, size, name, options, fileMapping);
    const std::string kind = binaryKindOf(data, size);
    if (!options.dataset.empty() && kind != "hdf5")
        throw OptionError("dataset", "be given for HDF5 files only, and " + name + " is none");
    if (kind == "npy") return readNpy(data, size, name, options, fileMapping);
    if (kind == "zip") return readZip(data, size, name, options);
    if (kind == "hdf5") return readHdf5(data, size, name, options);
    throw FileError(name + ": " + kind.substr(1) +
                    ", not a capture (text tables, WAV, FLAC, AIFF, NumPy .npy and .npz, sigrok .sr and HDF5 are "
                    "read, and a raw sample dump when its format is given)");
}

}  // namespace quillet::columns
