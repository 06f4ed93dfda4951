/*
 * Carries data between C++ callers and host arrays. On the way in, an Arg describes an array
 * either by borrowing the caller's memory or by holding the elements itself; borrowed memory has
 * to outlive the Arg that points to it. On the way out, toValue copies a host array into a tree of
 * Values, which scalarOf, matrixOf and fieldOf then read, while takenDoubles wraps a block
 * obtained from the host.
 */
#include "quillet/values.h"

#include <limits>
#include <stdexcept>

#include "quillet/values_internal.h"

namespace quillet {
namespace {

// Extents are 32-bit, so a larger count is refused here rather than narrowed to a wrong, possibly
// negative, number; 2147483647 itself still passes.
int32_t extent(std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("quillet: an input has more than 2147483647 elements");
    return static_cast<int32_t>(count);
}

// Double elements lent by the caller.
Arg lentDoubles(int32_t rows, int32_t cols, const double* data) {
    if (rows < 0 || cols < 0) throw std::invalid_argument("quillet: negative extent");
    Arg arg;
    arg.cls = ValueClass::Double;
    arg.rows = rows;
    arg.cols = cols;
    arg.lent = data;
    return arg;
}

// Double elements the Arg holds itself.
Arg ownedDoubles(int32_t rows, int32_t cols, std::vector<double> numbers) {
    // The null pointer means nothing is lent: the elements are held in numbers instead.
    Arg arg = lentDoubles(rows, cols, nullptr);
    // lentDoubles has already refused negative extents, so the casts keep their values. The
    // product is formed in size_t because 50000 by 50000 would overflow int32_t.
    if (numbers.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
        throw std::invalid_argument("quillet: " + std::to_string(numbers.size()) + " elements for a " +
                                    std::to_string(rows) + "x" + std::to_string(cols) + " array");
    arg.numbers = std::move(numbers);
    return arg;
}

Arg ownedColumn(std::vector<double> values) {
    // The length has to be read before the move empties the vector.
    const int32_t rows = extent(values.size());
    return ownedDoubles(rows, 1, std::move(values));
}

}  // namespace

Arg::Arg(double value) : Arg(ownedDoubles(1, 1, {value})) {}
Arg::Arg(int value) : Arg(static_cast<double>(value)) {}
// The qualified name reaches the free function; plain logicals would find the member of Arg.
Arg::Arg(bool value) : Arg(quillet::logicals(1, 1, {static_cast<uint8_t>(value)})) {}
// The text ends at the first zero character here, while the std::string overload keeps embedded
// zeros.
Arg::Arg(const char* characters) : cls(ValueClass::Char), rows(1), text(characters) { cols = extent(text.size()); }
Arg::Arg(const std::string& characters) : cls(ValueClass::Char), rows(1), text(characters) {
    cols = extent(text.size());
}
// A named vector is only borrowed, so it must stay alive and keep its storage while the Arg is in
// use. The overload for temporaries takes the storage over, since a temporary would be gone too
// soon.
Arg::Arg(const std::vector<double>& column) : Arg(quillet::column(column.data(), column.size())) {}
Arg::Arg(std::vector<double>&& column) : Arg(ownedColumn(std::move(column))) {}
Arg::Arg(const Matrix& m) : Arg(quillet::matrix(m.rows, m.cols, m.values.data())) {
    // Checking after the delegation is enough, as that only stores the pointer and reads no
    // element.
    if (m.values.size() != static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols))
        throw std::invalid_argument("quillet: Matrix holds " + std::to_string(m.values.size()) +
                                    " elements for " + std::to_string(m.rows) + "x" + std::to_string(m.cols));
}
Arg::Arg(Matrix&& m) : Arg(ownedDoubles(m.rows, m.cols, std::move(m.values))) {}

Arg column(const double* data, std::size_t count) { return lentDoubles(extent(count), 1, data); }

Arg matrix(int32_t rows, int32_t cols, const double* data) { return lentDoubles(rows, cols, data); }

Arg row(const std::vector<double>& values) {
    const int32_t cols = extent(values.size());
    // Unlike column, this copies the values, so the Arg does not depend on the caller's vector.
    return ownedDoubles(1, cols, values);
}

Arg complexMatrix(int32_t rows, int32_t cols, const double* real, const double* imag) {
    Arg arg = lentDoubles(rows, cols, real);
    // Both parts are borrowed and share one pair of extents, so imag must supply as many elements
    // as real.
    arg.imag = imag;
    return arg;
}

Arg charMatrix(int32_t rows, int32_t cols, std::string text) {
    // The sign tests must come first: extents of -1 and -1 converted to size_t multiply to 1 and
    // would match a text of one character.
    if (rows < 0 || cols < 0 || text.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
        throw std::invalid_argument("quillet: " + std::to_string(text.size()) + " characters for a " +
                                    std::to_string(rows) + "x" + std::to_string(cols) + " array");
    Arg arg;
    arg.cls = ValueClass::Char;
    arg.rows = rows;
    arg.cols = cols;
    arg.text = std::move(text);
    return arg;
}

Arg charRow(std::string_view characters) {
    Arg arg;
    arg.cls = ValueClass::Char;
    arg.rows = 1;
    arg.cols = extent(characters.size());
    // Only the pointer and length are kept, so the viewed characters must outlive the Arg, whereas
    // charMatrix holds its text itself.
    arg.lentChars = characters.data();
    return arg;
}

Arg logicals(int32_t rows, int32_t cols, std::vector<uint8_t> values) {
    if (rows < 0 || cols < 0 || values.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
        throw std::invalid_argument("quillet: " + std::to_string(values.size()) + " logical elements for a " +
                                    std::to_string(rows) + "x" + std::to_string(cols) + " array");
    Arg arg;
    arg.cls = ValueClass::Logical;
    arg.rows = rows;
    arg.cols = cols;
    // Bytes are reduced to 0 or 1, so 2 and 255 are both stored as 1.
    for (uint8_t& v : values) v = v != 0;
    arg.logicals = std::move(values);
    return arg;
}

// The cast holds only while ValueClass and HostClass number their classes alike; toValue relies on
// the same match in the other direction.
const char* className(ValueClass cls) { return host::className(static_cast<HostClass>(cls)); }

Value toValue(const HostArray* array) {
    Value value;
    value.cls = static_cast<ValueClass>(host::arrayClass(array));
    value.dims = host::arrayDims(array);
    const int32_t count = host::elementCount(array);
    switch (value.cls) {
        case ValueClass::Double:
            value.numbers = host::doubleValues(array);
            break;
        case ValueClass::Logical: {
            const bool* data = host::logicalData(array);
            value.logicals.assign(data, data + count);
            break;
        }
        case ValueClass::Char:
            value.text = host::charText(array);
            break;
        case ValueClass::Record:
            value.fieldNames = host::fieldNames(array);
            // Fields lie element by element: with 3 fields, field 1 of element 2 is at 2 * 3 + 1 =
            // 7, the position fieldOf computes.
            value.fields.reserve(static_cast<std::size_t>(count) * value.fieldNames.size());
            for (int32_t i = 0; i < count; ++i) {
                for (const std::string& name : value.fieldNames) {
                    const HostArray* field = host::recordField(array, i, name);
                    if (field != nullptr) {
                        // Recursion copies records nested inside records.
                        value.fields.push_back(toValue(field));
                    } else {
                        // A null field still takes a slot, as a 0x0 value; skipping it would shift
                        // every later field away from its computed position.
                        Value empty;
                        empty.dims = {0, 0};
                        value.fields.push_back(std::move(empty));
                    }
                }
            }
            break;
    }
    return value;
}

double scalarOf(const HostArray* array) {
    double value = 0.0;
    // A successful direct read spares building a Value for an ordinary scalar.
    if (host::readScalar(array, value)) return value;
    return scalarOf(toValue(array));  // throws, naming what the array holds
}

ResultArray<double> takenDoubles(HostArray* array) {
    // The count is read first, so it does not depend on the state in which taking the block leaves
    // the array.
    const auto count = static_cast<std::size_t>(host::elementCount(array));
    return ResultArray<double>(host::takeDoubleData(array), count, host::returnTakenBlock);
}

int32_t elementCount(const Value& value) {
    // Extents 3, 4 and 2 give 24, a zero extent gives 0, and an empty dims gives 1.
    int64_t count = 1;
    for (int32_t d : value.dims) count *= d;
    return static_cast<int32_t>(count);
}

double scalarOf(const Value& value) {
    // The count alone would not do: it is also 1 for a 1x1x1 value or an empty dims.
    if (elementCount(value) == 1 && value.dims.size() == 2) {
        if (value.cls == ValueClass::Double) return value.numbers[0];
        if (value.cls == ValueClass::Logical) return value.logicals[0];
    }
    throw std::invalid_argument(std::string("quillet: not a 1x1 double or logical value but a ") +
                                className(value.cls) + " of " + std::to_string(elementCount(value)) +
                                " elements");
}

Matrix matrixOf(const Value& value) {
    if (value.cls != ValueClass::Double || value.dims.size() != 2)
        throw std::invalid_argument(std::string("quillet: not a 2-D double value but a ") +
                                    className(value.cls));
    return Matrix{value.dims[0], value.dims[1], value.numbers};
}

const Value& fieldOf(const Value& record, int32_t index, std::string_view name) {
    if (record.cls != ValueClass::Record) throw std::out_of_range("quillet: not a record value");
    const std::size_t fieldCount = record.fieldNames.size();
    for (std::size_t f = 0; f < fieldCount; ++f) {
        if (record.fieldNames[f] == name) {
            // The index is tested only once the name is found, so an unknown field is reported
            // even if the index is bad too. A record with no elements refuses every index.
            if (index < 0 || index >= elementCount(record))
                throw std::out_of_range("quillet: record element " + std::to_string(index) + " of " +
                                        std::to_string(elementCount(record)));
            // The reference points into record and is valid only while that value lives unchanged.
            return record.fields[static_cast<std::size_t>(index) * fieldCount + f];
        }
    }
    throw std::out_of_range("quillet: no field '" + std::string(name) + "'");
}

}  // namespace quillet
