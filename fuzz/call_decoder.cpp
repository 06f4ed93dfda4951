/*
 * Turns a byte string into one gateway call. decodeCall picks the table entry, then reads the
 * name, the result count, the input count and the inputs through one shared ByteCursor, so what a
 * byte means depends on how many were read before it. Adding, dropping or reordering a read
 * therefore changes what existing corpus files decode to, and make_corpus.py has to follow.
 * boundResultCount runs last and edits the finished inputs in place without reading bytes.
 */
#include "fuzz/call_decoder.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "gateway/entry_points.h"

namespace quillet::fuzz {

uint8_t ByteCursor::byte() { return position_ < size_ ? data_[position_++] : 0; }

double ByteCursor::rawDouble() {
    uint64_t bits = 0;
    // The first byte lands in the lowest bits. The cast must come before the shift: an int could
    // not be shifted by up to 56 places. If the bytes run out midway, the remaining high bits are
    // zero.
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double specialValue(uint8_t byte) {
    static const double table[] = {
        0.0, -0.0, 1.0, -1.0,
        std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY, -std::numeric_limits<double>::quiet_NaN(),
        DBL_MIN, std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(), DBL_MIN / 3,
        DBL_MAX, -DBL_MAX, 1e300, -1e300,
        1e-300, 1e-12, DBL_EPSILON, 1.0 + DBL_EPSILON,
        0.5, 0.1, 2.5, 1e6,
        -1e6, 2147483647.0, 2147483648.0, -2147483649.0,
        9007199254740993.0, 4294967296.0, 1e15, 10.0,
        50.0, 90.0, 99.0, 100.0,
        1e-6, 3.5, 1e9, 1e20,
    };
    static_assert(std::size(table) == 40);
    // Byte 40 gives -108, 148 gives 0 and 255 gives 107.
    return byte < 40 ? table[byte] : static_cast<double>(byte) - 148.0;
}

int32_t extentOf(uint8_t byte) {
    static const int32_t longer[] = {256,  257,   511,   512,   1000,  1023,  1024,  2048,
                                     4096, 8191, 10000, 16384, 32768, 65535, 65536, 100000};
    static_assert(std::size(longer) == 16);
    // Byte 239 is still 239, 240 gives 256 and 255 gives 100000.
    return byte < 240 ? byte : longer[byte - 240];
}

namespace {

// Fills `count` doubles in the form the kind byte named.
void fillValues(ByteCursor& in, ValueForm form, double* out, int64_t count) {
    switch (form) {
        case ValueForm::Raw:
            for (int64_t i = 0; i < count; ++i) out[i] = in.rawDouble();
            break;
        case ValueForm::Special:
            for (int64_t i = 0; i < count; ++i) out[i] = specialValue(in.byte());
            break;
        case ValueForm::Ascending:
        case ValueForm::Descending: {
            const double start = specialValue(in.byte());
            const double step = specialValue(in.byte());
            const double sign = form == ValueForm::Ascending ? 1.0 : -1.0;
            // Each element is computed from its index, so rounding does not build up along the
            // array. The names hold only for a positive finite step: a step of -1 makes Ascending
            // fall, and an infinite step makes element 0 NaN, as 0 times infinity is NaN.
            for (int64_t i = 0; i < count; ++i) out[i] = start + sign * static_cast<double>(i) * step;
            break;
        }
        case ValueForm::Small:
            // Going through int8_t gives the sign: byte 255 becomes -1, byte 128 becomes -128.
            for (int64_t i = 0; i < count; ++i) out[i] = static_cast<double>(static_cast<int8_t>(in.byte()));
            break;
        case ValueForm::Constant: {
            const double value = specialValue(in.byte());
            for (int64_t i = 0; i < count; ++i) out[i] = value;
            break;
        }
        case ValueForm::Steps: {
            double level = 0.0;
            // Bytes 1, 6, 3 add 1, 2, 3 and give 1, 3, 6; a multiple of 4 repeats the level, which
            // makes plateaus.
            for (int64_t i = 0; i < count; ++i) out[i] = level += in.byte() % 4;
            break;
        }
        case ValueForm::Alternating: {
            const double first = specialValue(in.byte());
            const double second = specialValue(in.byte());
            for (int64_t i = 0; i < count; ++i) out[i] = i % 2 == 0 ? first : second;
            break;
        }
    }
}

host::ArrayPtr decodeInput(ByteCursor& in) {
    const uint8_t kind = in.byte();
    // Three bits give 0 to 7, exactly the ValueForm enumerators. Kind 43 (binary 101011) is class
    // 3, complex, with form 5, Constant.
    const ValueForm form = static_cast<ValueForm>((kind >> 3) & 7);
    int32_t rows = extentOf(in.byte());
    int32_t cols = extentOf(in.byte());
    // Only the columns are cut: 1000 x 1000 becomes 1000 x 65, and 100000 x 1 becomes an empty
    // 100000 x 0. The product is taken in 64 bits because 100000 x 100000 overflows 32, and rows
    // cannot be zero here since the product is over the limit.
    if (static_cast<int64_t>(rows) * cols > MaxElements) cols = static_cast<int32_t>(MaxElements / rows);
    const int64_t count = static_cast<int64_t>(rows) * cols;
    switch (kind & 7) {
        case 3: {
            host::ArrayPtr array = host::newComplexMatrix(rows, cols);
            fillValues(in, form, host::doubleData(array.get()), count);
            // The imaginary part reads on from where the real part stopped, so it has its own
            // start, step or constant in the same form.
            fillValues(in, form, host::imagData(array.get()), count);
            return array;
        }
        case 4: {
            std::vector<double> values(static_cast<size_t>(count));
            fillValues(in, form, values.data(), count);
            host::ArrayPtr array = host::newLogicalMatrix(rows, cols);
            bool* elements = static_cast<bool*>(qrt_arrayData(array.get()));
            // NaN counts as true and -0.0 as false.
            for (int64_t i = 0; i < count; ++i) elements[i] = values[static_cast<size_t>(i)] != 0.0;
            return array;
        }
        case 5: {
            std::string text(static_cast<size_t>(count), '\0');
            for (char& c : text) c = static_cast<char>(in.byte());
            return host::newCharMatrix(rows, cols, text);
        }
        case 6:  // never accepted: a few elements show it
            // No value bytes are read for a record, so the next input starts right after the
            // extents.
            return host::newRecordArray(std::min(rows, 3), std::min(cols, 3), {"xData", "yData"});
        default: {
            host::ArrayPtr array = host::newDoubleMatrix(rows, cols);
            fillValues(in, form, host::doubleData(array.get()), count);
            return array;
        }
    }
}

// The name input, or null for a call without any inputs.
host::ArrayPtr decodeName(ByteCursor& in, const EntryPoint& entry, bool& noInputs) {
    const uint8_t form = in.byte() & 15;
    std::string name = entry.name;
    noInputs = false;
    switch (form) {
        case 8:
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            break;
        case 9:
            // Needs a non-empty entry name, as pop_back on an empty string is undefined.
            name.pop_back();
            break;
        case 10:
            name += ' ';
            break;
        case 11:
            name.clear();
            break;
        case 12:
            return host::newDoubleScalar(7.0);
        case 13:
            noInputs = true;
            return nullptr;
        case 14:
            // Two rows need twice the characters, hence the name joined to itself.
            return host::newCharMatrix(2, static_cast<int32_t>(name.size()), name + name);
        case 15: {
            name.assign(in.byte(), '\0');
            for (char& c : name) c = static_cast<char>(in.byte());
            break;
        }
        default:
            break;
    }
    return host::newCharRow(name);
}

// The two counts of results a caller asks for (BilevelMetrics' numMeasLines,
// HarmonicDistortion's numHarmonics) make a call as long as the results
// asked for, which is no fault: whole counts above MaxResultCount are folded
// below it, except numHarmonics of 2^23 and more, whose first result block
// is beyond the fuzz run's allocation limit (an allocation error at once).
void boundResultCount(const EntryPoint& entry, std::vector<host::ArrayPtr>& inputs) {
    const std::string name = entry.name;
    // Positions count the name as input 0, so they are one more than the adapter's index:
    // numMeasLines is in[11] there and 12 here. Zero can thus stand for an entry with no such
    // count.
    const size_t position = name == "BilevelMetrics" ? 12 : name == "HarmonicDistortion" ? 7 : 0;
    if (position == 0 || position >= inputs.size()) return;
    HostArray* count = inputs[position].get();
    // A count of another class or shape is left alone, so the gateway still gets to see it.
    if (host::arrayClass(count) != HostClass::Double || host::isComplex(count) || host::elementCount(count) != 1)
        return;
    double& value = host::doubleData(count)[0];
    const double keptFrom = name == "HarmonicDistortion" ? 8388608.0 : INFINITY;
    // 1025 becomes 1 and 2048 becomes 0, while 1024 itself stays. NaN, infinities and fractions
    // fail one of the tests and pass through unchanged.
    if (value > MaxResultCount && value < keptFrom && value == std::floor(value)) value = std::fmod(value, MaxResultCount);
}

}  // namespace

DecodedCall decodeCall(const uint8_t* data, size_t size) {
    ByteCursor in(data, size);
    const EntryPoint& entry = entryPointTable[in.byte() % EntryPointCount];
    DecodedCall call;
    bool noInputs = false;
    host::ArrayPtr name = decodeName(in, entry, noInputs);
    // The signed cast lets negative result counts through: byte 255 asks for -1.
    call.outCount = static_cast<int8_t>(in.byte());
    const uint8_t countByte = in.byte();
    if (noInputs) return call;
    // 0x85 gives 5 inputs whatever the entry expects, so calls with too few or too many inputs
    // occur, up to 31.
    const int32_t inputCount = countByte < 0x80 ? entry.inputCount : countByte & 31;
    call.inputs.push_back(std::move(name));
    for (int32_t i = 0; i < inputCount; ++i) call.inputs.push_back(decodeInput(in));
    boundResultCount(entry, call.inputs);
    return call;
}

}  // namespace quillet::fuzz
