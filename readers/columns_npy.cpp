// NumPy .npy files: the magic "\x93NUMPY", a version, the length of a header
// that is a Python dict literal ({'descr': '<i2', 'fortran_order': False,
// 'shape': (1000, 2), }), then the array's data, read where they lie.
// One dimension is one column; two are rows of samples by columns, stored
// row after row (C order) or column after column (Fortran order).
#include <cctype>
#include <cstring>
#include <string_view>

#include "readers/columns_binary_internal.h"
#include "quillet/options.h"

namespace quillet::columns {
namespace {

// The text in `why` continues the phrase "a NumPy .npy file", so callers pass endings such as
// "without a shape". It always throws, so code after a call may rely on the check that led to it.
[[noreturn]] void refuse(const std::string& name, const std::string& why) {
    throw FileError(name + ": a NumPy .npy file " + why);
}

// Runs from the last byte down to the first, shifting as it goes: the bytes 0x76 0x00 give 0, then
// 0x76, which is 118. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended into the higher bits.
std::size_t littleEndian(const char* bytes, int count) {
    std::size_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The text after "'key':" in the header, blanks skipped; npos-free view, or
// nothing when the key is missing.
std::optional<std::string_view> valueAfter(std::string_view header, std::string_view key) {
    // The quotes are part of the search, so a key is not found inside a longer word. The view
    // returned points into the header's own bytes and lasts as long as they do.
    const std::string quoted = "'" + std::string(key) + "'";
    std::size_t at = header.find(quoted);
    if (at == std::string_view::npos) return std::nullopt;
    at = header.find(':', at + quoted.size());
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = header.substr(at + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return rest;
}

// Splits a dtype into byte order, kind and size: '<i2' is little-endian, signed, 2 bytes.
SampleType typeOf(std::string_view descr, const std::string& name) {
    const std::string shown(descr);
    // Must come before the reads of descr[0] and descr[1], and leaves at least one character for
    // the size.
    if (descr.size() < 3) refuse(name, "of the unknown dtype '" + shown + "'");
    const char order = descr[0], kind = descr[1];
    if (kind != 'i' && kind != 'u' && kind != 'f') {
        const char* what = kind == 'c' ? "complex" : kind == 'b' ? "boolean" : kind == 'U' || kind == 'S' ? "text"
                         : kind == 'O' ? "object" : kind == 'M' || kind == 'm' ? "date or time" : "non-numeric";
        refuse(name, std::string("of ") + what + " values (dtype '" + shown +
                         "'); samples are integers or floats (int8 to int64, uint8 to uint64, float16 to float64)");
    }
    std::size_t bytes = 0;
    for (const char digit : descr.substr(2)) {
        // Testing `bytes` before it is multiplied keeps it at 89 or less however many digits
        // follow: "160" is refused at its third digit, when `bytes` is 16.
        if (!std::isdigit(static_cast<unsigned char>(digit)) || bytes > 8)
            refuse(name, "of the unknown dtype '" + shown + "'");
        bytes = bytes * 10 + static_cast<std::size_t>(digit - '0');
    }
    const bool sized = kind == 'f' ? bytes == 2 || bytes == 4 || bytes == 8 : bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8;
    if (!sized) refuse(name, "of the unknown dtype '" + shown + "'");
    SampleType type;
    type.kind = kind == 'i' ? SampleType::Signed : kind == 'u' ? SampleType::Unsigned : SampleType::Float;
    type.bytes = bytes;
    // '=' means the byte order of the machine this is built for. The '|' of one-byte types ends up
    // as false, which does no harm as a single byte has no order.
    type.bigEndian = order == '>' || (order == '=' && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
    return type;
}

// "(1000, 2)" gives {1000, 2}, "(1000,)" gives {1000} and "()" gives {1}. A dimension of 0 is
// accepted.
std::vector<std::size_t> shapeOf(std::string_view text, const std::string& name) {
    if (text.empty() || text.front() != '(') refuse(name, "without a shape");
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos) refuse(name, "without a shape");
    std::vector<std::size_t> shape;
    std::string_view inside = text.substr(1, close - 1);
    while (!inside.empty()) {
        while (!inside.empty() && (inside.front() == ' ' || inside.front() == ',')) inside.remove_prefix(1);
        if (inside.empty()) break;
        std::size_t value = 0, digits = 0;
        while (digits < inside.size() && std::isdigit(static_cast<unsigned char>(inside[digits]))) {
            // Keeps value * 10 + 9 within SIZE_MAX, so the next line cannot wrap to a small
            // number.
            if (value > (SIZE_MAX - 9) / 10) refuse(name, "of a shape too large");
            value = value * 10 + static_cast<std::size_t>(inside[digits++] - '0');
        }
        // Reached on a character that is no blank, comma or digit, as in "(-1,)". Without it the
        // loop would remove nothing and never end.
        if (digits == 0) refuse(name, "of the unreadable shape '" + std::string(text.substr(0, close + 1)) + "'");
        shape.push_back(value);
        inside.remove_prefix(digits);
    }
    if (shape.size() > 2)
        refuse(name, "of " + std::to_string(shape.size()) +
                         " dimensions; samples are one column, or rows by columns (two dimensions)");
    if (shape.empty()) shape.push_back(1);  // a scalar: one sample
    return shape;
}

}  // namespace

NpyArray parseNpy(const char* data, std::size_t size, const std::string& name) {
    // Ten bytes are the 6 of the magic, 2 of the version and the 2 of the shortest length field,
    // so the reads of the version below stay in bounds.
    if (size < 10 || std::memcmp(data, "\x93NUMPY", 6) != 0) refuse(name, "cut short in its magic and version");
    const int major = static_cast<unsigned char>(data[6]);
    if (major < 1 || major > 3) refuse(name, "of version " + std::to_string(major) + ", unknown (1 to 3 are read)");
    // Version 1 holds the header's length in 2 bytes, versions 2 and 3 in 4, so the header starts
    // at byte 10 or 12.
    const int lengthBytes = major == 1 ? 2 : 4;
    const std::size_t start = 8 + static_cast<std::size_t>(lengthBytes);
    if (size < start) refuse(name, "cut short in its header");
    const std::size_t headerLength = littleEndian(data + 8, lengthBytes);
    // The check above ensures that size - start cannot wrap. A header that ends exactly at the end
    // of the file passes, with no data bytes left.
    if (headerLength > size - start) refuse(name, "whose header runs past the end of the file");
    const std::string_view header(data + start, headerLength);

    NpyArray array;
    const auto descr = valueAfter(header, "descr");
    if (!descr) refuse(name, "without a dtype ('descr')");
    // A structured dtype is written as a list, so its value does not open with a quote.
    if (descr->empty() || descr->front() != '\'')
        refuse(name, "of a structured dtype; samples are an array of one integer or float type");
    const std::size_t endQuote = descr->find('\'', 1);
    if (endQuote == std::string_view::npos) refuse(name, "whose dtype is not closed");
    array.type = typeOf(descr->substr(1, endQuote - 1), name);
    const auto fortran = valueAfter(header, "fortran_order");
    // A missing key counts as C order, rows one after the other.
    array.fortranOrder = fortran && fortran->substr(0, 4) == "True";
    const auto shape = valueAfter(header, "shape");
    if (!shape) refuse(name, "without a shape");
    array.shape = shapeOf(*shape, name);
    // At most `size`, by the header length check, so readNpy can subtract it without wrapping.
    array.dataOffset = start + headerLength;
    return array;
}

ColumnsFile readNpy(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options,
                    bool fileMapping) {
    const NpyArray array = parseNpy(data, size, name);
    const std::size_t frames = array.shape[0];
    const std::size_t channels = array.shape.size() == 2 ? array.shape[1] : 1;
    const std::size_t available = (size - array.dataOffset) / array.type.bytes;
    // Dividing avoids the product frames * channels, which could overflow. With 2001 samples
    // available and 2 channels, 1000 frames pass and 1001 are refused. Zero channels skip the
    // division, and bytes beyond the stated shape are accepted.
    if (channels != 0 && frames > available / channels)
        throw FileError(name + ": the header says " + std::to_string(frames) + " x " + std::to_string(channels) + " " +
                        sampleTypeName(array.type) + " samples but the file holds " + std::to_string(available));
    SampleBlock block;
    // Points into the caller's bytes without copying them, so they must stay valid while
    // decodeSamples reads the block.
    block.data = data + array.dataOffset;
    block.frames = frames;
    block.channels = channels;
    block.channelAfterChannel = array.fortranOrder;
    block.type = array.type;
    block.fileMapping = fileMapping;
    std::vector<ResultArray<double>> samples = decodeSamples(block, chosenChannel(options, channels, name));
    std::vector<Channel> columns;
    for (std::size_t c = 0; c < samples.size(); ++c) {
        // When one channel was asked for, the column keeps that channel's number in the file, not
        // its index in `samples`.
        const std::size_t position = options.channel ? static_cast<std::size_t>(*options.channel) : c;
        columns.push_back(Channel{"", "", static_cast<std::int64_t>(position), std::move(samples[c])});
    }
    return captureColumns(name, std::move(columns), std::nullopt, options);
}

}  // namespace quillet::columns
