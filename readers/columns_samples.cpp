// Stored samples of binary captures turned into columns of doubles: a block
// of frames at a time, straight into the columns (no copy of the record in
// its stored type), and the time base that goes with them.
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "quillet/error.h"
#include "readers/columns_binary_internal.h"
#include "quillet/options.h"

namespace quillet::columns {
namespace {

// Known at compile time; converterOf compares it with a type's stored byte order to decide whether
// samples need swapping.
constexpr bool HostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Unsigned integer as wide as a sample, in which convert loads and swaps its bytes. The general
// template stays undefined, so a sample type of another width fails to compile.
template <std::size_t Bytes>
struct BitsOf;
template <>
struct BitsOf<1> {
    using type = std::uint8_t;
    // A single byte has no order, but converterFor instantiates the swapping variant for one-byte
    // types too, so this must exist.
    static type swapped(type v) { return v; }
};
template <>
struct BitsOf<2> {
    using type = std::uint16_t;
    static type swapped(type v) { return __builtin_bswap16(v); }
};
template <>
struct BitsOf<4> {
    using type = std::uint32_t;
    static type swapped(type v) { return __builtin_bswap32(v); }
};
template <>
struct BitsOf<8> {
    using type = std::uint64_t;
    static type swapped(type v) { return __builtin_bswap64(v); }
};

// IEEE half precision (binary16) in its bits, exactly as a double.
struct Half {
    std::uint16_t bits;
};

// The stored exponent is biased by 15 and the fraction has 10 bits, so a normal value is (1024 +
// fraction) * 2^(exponent - 25). For 0x3C00 the exponent is 15 and the fraction 0, giving 1024 *
// 2^-10 = 1. Exponent 0 has no implicit leading bit: 0x0001 gives 2^-24. The sign is a factor, so
// a negative zero stays negative.
double valueOf(Half h) {
    const int exponent = (h.bits >> 10) & 0x1F;
    const int fraction = h.bits & 0x3FF;
    const double sign = (h.bits & 0x8000) != 0 ? -1.0 : 1.0;
    if (exponent == 0x1F) return fraction != 0 ? NAN : sign * INFINITY;
    if (exponent == 0) return sign * std::ldexp(fraction, -24);
    return sign * std::ldexp(fraction + 1024, exponent - 25);
}

// Covers the types other than Half, whose own overload is preferred. Integers of 64 bits beyond
// 2^53 are rounded to the nearest double; narrower ones and floats convert exactly.
template <class T>
double valueOf(T v) {
    return static_cast<double>(v);
}

// `count` samples of type T, `stride` bytes apart from `in`, into `out`.
template <class T, bool Swap>
void convert(const char* in, std::size_t stride, std::size_t count, double* out) {
    using Bits = BitsOf<sizeof(T)>;
    for (std::size_t k = 0; k < count; ++k) {
        typename Bits::type bits;
        // Copied rather than read through a cast pointer, since a sample may lie at an address not
        // aligned for its type.
        std::memcpy(&bits, in + k * stride, sizeof bits);
        // The swap happens while the bytes are still an integer, so no floating-point value is
        // ever formed from reversed bytes.
        if constexpr (Swap) bits = Bits::swapped(bits);
        T value;
        std::memcpy(&value, &bits, sizeof value);
        out[k] = valueOf(value);
    }
}

using Converter = void (*)(const char*, std::size_t, std::size_t, double*);

// Both byte orders are compiled for each type and the choice is made here once, which keeps the
// test out of the loop over samples.
template <class T>
Converter converterFor(bool swap) {
    return swap ? &convert<T, true> : &convert<T, false>;
}

// Picks the loop for a stored type. A width without a case, such as a signed type of 3 bytes,
// leaves the inner switch and ends in the logic_error below.
Converter converterOf(const SampleType& type) {
    // The byte order of one-byte samples is ignored, whatever the type states.
    const bool swap = type.bytes > 1 && type.bigEndian != HostBigEndian;
    switch (type.kind) {
        case SampleType::Signed:
            switch (type.bytes) {
                case 1: return converterFor<std::int8_t>(swap);
                case 2: return converterFor<std::int16_t>(swap);
                case 4: return converterFor<std::int32_t>(swap);
                case 8: return converterFor<std::int64_t>(swap);
            }
            break;
        case SampleType::Unsigned:
            switch (type.bytes) {
                case 1: return converterFor<std::uint8_t>(swap);
                case 2: return converterFor<std::uint16_t>(swap);
                case 4: return converterFor<std::uint32_t>(swap);
                case 8: return converterFor<std::uint64_t>(swap);
            }
            break;
        case SampleType::Float:
            switch (type.bytes) {
                case 2: return converterFor<Half>(swap);
                case 4: return converterFor<float>(swap);
                case 8: return converterFor<double>(swap);
            }
            break;
    }
    throw std::logic_error("no converter for " + sampleTypeName(type));
}

// Gives back the whole pages of a private file mapping inside [from, from +
// bytes): the next touch reads them from the file (the page cache) again.
void releasePages(const char* from, std::size_t bytes) {
    constexpr std::uintptr_t Page = 4096;
    const auto first = (reinterpret_cast<std::uintptr_t>(from) + Page - 1) & ~(Page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(from) + bytes) & ~(Page - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

// Frames converted between two polls of the interrupt request.
constexpr std::size_t BlockFrames = std::size_t{1} << 16;

}  // namespace

// The match is exact, case included, and anything else gives nullopt. The table is narrower than
// converterOf: uint32, int64 and uint64 have converters but no name here.
std::optional<SampleType> sampleTypeNamed(const std::string& name) {
    static const std::pair<const char*, SampleType> types[] = {
        {"int8", {SampleType::Signed, 1}},     {"uint8", {SampleType::Unsigned, 1}},
        {"int16", {SampleType::Signed, 2}},    {"uint16", {SampleType::Unsigned, 2}},
        {"int32", {SampleType::Signed, 4}},    {"float32", {SampleType::Float, 4}},
        {"float64", {SampleType::Float, 8}},
    };
    for (const auto& [typeName, type] : types)
        if (name == typeName) return type;
    return std::nullopt;
}

// Builds the name from kind and width in bits, so it also names types that sampleTypeNamed does
// not accept: a Float of 2 bytes becomes "float16".
std::string sampleTypeName(const SampleType& type) {
    const char* kind = type.kind == SampleType::Signed ? "int" : type.kind == SampleType::Unsigned ? "uint" : "float";
    return kind + std::to_string(8 * type.bytes);
}

// Returns one column per channel, in channel order, or just that of `only`; an `only` beyond the
// channels gives an empty vector. The block must really hold frames * channels samples, as no
// length is checked here.
std::vector<ResultArray<double>> decodeSamples(const SampleBlock& block, std::optional<std::size_t> only) {
    const Converter convertSamples = converterOf(block.type);
    const std::size_t bytes = block.type.bytes;
    // Interleaved: a channel's samples lie a frame apart; else one after the other.
    const std::size_t stride = block.channelAfterChannel ? bytes : bytes * block.channels;
    // Unscaled samples skip the second pass over the block and keep their converted values as they
    // are.
    const bool affine = block.scale != 1 || block.offset != 0;
    std::vector<std::size_t> chosen;
    for (std::size_t c = 0; c < block.channels; ++c)
        if (!only || c == *only) chosen.push_back(c);
    std::vector<ColumnBuilder> columns(chosen.size());
    std::vector<double*> outs;
    // Room for all frames is taken up front, so the loop can write at any offset through these
    // pointers; the columns are told of the samples with added() once all are written.
    for (ColumnBuilder& column : columns) outs.push_back(column.spare(block.frames));
    // First sample of channel c. For channel 1 of int16 with 1000 frames that is byte 2 when
    // interleaved, and byte 2000 when the channels follow each other.
    const auto firstOf = [&](std::size_t c) {
        return block.data + (block.channelAfterChannel ? c * block.frames * bytes : c * bytes);
    };
    // Every chosen channel is converted for one block before the next begins, so each part of the
    // input is finished with at once. 150000 frames run as 65536, 65536 and 18928.
    for (std::size_t at = 0; at < block.frames; at += BlockFrames) {
        throwIfInterrupted("readColumns");
        const std::size_t count = std::min(BlockFrames, block.frames - at);
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            double* out = outs[k] + at;
            convertSamples(firstOf(chosen[k]) + at * stride, stride, count, out);
            if (affine)
                for (std::size_t j = 0; j < count; ++j) out[j] = out[j] * block.scale + block.offset;
        }
        // Dropping pages is allowed just for a file mapping, which can be read again; in ordinary
        // memory MADV_DONTNEED would discard the samples themselves.
        if (!block.fileMapping) continue;
        // The whole pages of the bytes just converted, of each channel (or of all at once).
        const std::size_t parts = block.channelAfterChannel ? block.channels : 1;
        // Interleaved, count * stride from channel 0 spans the frames of all channels, so one call
        // is enough. Otherwise each channel has its own range, and those not chosen are released
        // as well.
        for (std::size_t c = 0; c < parts; ++c) releasePages(firstOf(c) + at * stride, count * stride);
    }
    std::vector<ResultArray<double>> out;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        columns[k].added(block.frames);
        out.push_back(columns[k].take());
    }
    return out;
}

// Returns nullopt when no channel was asked for, which decodeSamples takes as all of them. The
// check for zero channels comes first, so count - 1 in the message below cannot wrap.
std::optional<std::size_t> chosenChannel(const ColumnsOptions& options, std::size_t count, const std::string& name) {
    if (count == 0) throw FileError(name + ": a capture without channels");
    if (!options.channel) return std::nullopt;
    // The cast turns a negative channel into a huge number, so one comparison refuses both ends of
    // the range.
    if (static_cast<std::uint64_t>(*options.channel) >= count)
        throw OptionError("channel", "be a channel of " + name + ", from 0 to " + std::to_string(count - 1) +
                                         ", not " + std::to_string(*options.channel));
    return static_cast<std::size_t>(*options.channel);
}

// Returns the bit depth if scale and offset map the integer range onto [-1, 1), else 0. For int16
// that is scale 2^-15 and offset 0; for uint8 it is 2^-7 and -1, which takes 0 to -1 and 128 to 0.
// Powers of two are exact in a double, so comparing with == is sound.
int fullScaleBits(const SampleBlock& block) {
    if (block.type.kind == SampleType::Float) return 0;
    const int bits = static_cast<int>(8 * block.type.bytes);
    const double offset = block.type.kind == SampleType::Signed ? 0.0 : -1.0;
    return block.scale == std::ldexp(1.0, 1 - bits) && block.offset == offset ? bits : 0;
}

ColumnsFile captureColumns(const std::string& name, std::vector<Channel> channels, std::optional<StatedRate> fileTimeBase,
                           const ColumnsOptions& options) {
    if (channels.empty()) throw FileError(name + ": a capture without channels");
    for (const Channel& channel : channels) {
        // All channels share one time column, so their lengths must agree with the first; the
        // message lists every length, using the position where a channel has no name.
        if (channel.samples.size() == channels.front().samples.size()) continue;
        std::string counts;
        for (const Channel& c : channels)
            counts += (counts.empty() ? "" : ", ") + (c.name.empty() ? "channel " + std::to_string(c.position) : c.name) +
                      " " + std::to_string(c.samples.size());
        throw FileError(name + ": its channels hold different numbers of samples (" + counts +
                        "); the columns of a capture are as long as each other");
    }
    // Later assignments win: dt replaces the file's time base, and rate replaces both.
    std::optional<StatedRate> base = fileTimeBase;
    if (options.dt) base = StatedRate{*options.dt, false, "dt"};
    if (options.rate) base = StatedRate{*options.rate, true, "rate"};
    ColumnsFile out;
    out.source = name;
    // Without a time base there is no time column, and the channels begin at column 0.
    if (base) {
        out.sampleRate = base->isRate ? base->value : 1 / base->value;
        out.timeBase.interval = base->isRate ? 1 / base->value : base->value;
        // Rate stays 0 when an interval was stated, which tells instantAt to multiply by the
        // interval instead.
        out.timeBase.rate = base->isRate ? base->value : 0;
        out.timeBase.statement = base->statement;
        out.timeBase.column = 0;
        out.timeBase.columnUnit = "s";
        out.timeBase.implied = options.impliedTime;
        if (options.impliedTime) out.timeBase.frames = channels.front().samples.size();
        out.names.push_back("time");
        out.units.push_back("s");
        // The time column comes from no channel of the file, hence position -1.
        out.positions.push_back(-1);
        // With impliedTime the column is left empty to save its memory; timeBase.frames then
        // carries the length.
        out.columns.push_back(options.impliedTime ? ResultArray<double>()
                                                  : impliedInstants(out.timeBase, channels.front().samples.size()));
    }
    for (Channel& channel : channels) {
        out.names.push_back(std::move(channel.name));
        out.units.push_back(std::move(channel.unit));
        out.positions.push_back(channel.position);
        out.columns.push_back(std::move(channel.samples));
    }
    return out;
}

}  // namespace quillet::columns

namespace quillet {

// Dividing by a stated rate rounds once, while multiplying by its reciprocal rounds twice: at rate
// 10, sample 3 is 3 / 10 = 0.3, but 3 * 0.1 gives 0.30000000000000004.
double instantAt(const TimeBase& base, std::size_t k) {
    return base.rate > 0 ? static_cast<double>(k) / base.rate : static_cast<double>(k) * base.interval;
}

ResultArray<double> impliedInstants(const TimeBase& base, std::size_t count) {
    columns::ColumnBuilder time;
    double* instants = time.spare(count);
    for (std::size_t k = 0; k < count; ++k) instants[k] = instantAt(base, k);
    time.added(count);
    return time.take();
}

}  // namespace quillet
