// Raw sample dumps: no header that says what they hold, so they are read
// only as the options describe them (never told by their content): the
// sample type, its byte order, the bytes before the first frame, channels
// frame after frame, and a scale and offset for each sample.
#include "readers/columns_binary_internal.h"

namespace quillet::columns {

ColumnsFile readRaw(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options,
                    bool fileMapping) {
    SampleBlock block;
    block.fileMapping = fileMapping;
    block.type = *sampleTypeNamed(options.format);
    block.type.bigEndian = options.endian.value_or("little") == "big";
    block.channels = static_cast<std::size_t>(options.interleaved.value_or(1));
    block.scale = options.scale.value_or(1);
    block.offset = options.offset.value_or(0);
    const std::size_t header = static_cast<std::size_t>(options.headerBytes.value_or(0));
    if (header > size)
        throw FileError(name + ": " + std::to_string(size) + " bytes, fewer than the " + std::to_string(header) +
                        " header bytes to skip");
    const std::size_t samples = size - header;
    // More channels than the dump holds samples: no frame, and a frame size
    // that could overflow.
    if (block.channels > 1 && block.channels > samples / block.type.bytes)
        throw FileError(name + ": " + std::to_string(samples / block.type.bytes) + " samples after the " +
                        std::to_string(header) + "-byte header, fewer than the " + std::to_string(block.channels) +
                        " interleaved channels of one frame");
    const std::size_t frameBytes = block.type.bytes * block.channels;
    block.frames = samples / frameBytes;
    block.data = data + header;
    ColumnsFile out;
    if (samples % frameBytes != 0) {
        const std::string what = std::to_string(samples) + " bytes after the " + std::to_string(header) +
                                 "-byte header are not a whole number of " + std::to_string(block.channels) + "-channel " +
                                 options.format + " frames (" + std::to_string(frameBytes) + " bytes each)";
        if (!options.allowTruncated) throw FileError(name + ": " + what, 0, "allow_truncated");
        out.warnings.push_back(name + ": " + what + "; the last " + std::to_string(samples % frameBytes) +
                               " bytes were left out");
    }
    std::vector<ResultArray<double>> decoded = decodeSamples(block, chosenChannel(options, block.channels, name));
    std::vector<Channel> channels;
    for (std::size_t c = 0; c < decoded.size(); ++c) {
        const std::size_t position = options.channel ? static_cast<std::size_t>(*options.channel) : c;
        channels.push_back(Channel{"", "", static_cast<std::int64_t>(position), std::move(decoded[c])});
    }
    ColumnsFile read = captureColumns(name, std::move(channels), std::nullopt, options);
    read.warnings = std::move(out.warnings);
    read.sampleBits = fullScaleBits(block);
    return read;
}

}  // namespace quillet::columns
