// Host arrays: classes "double", "logical", "char" and records with ordered
// fields, 2-D (or more) extents, a complexity flag, reference counts for
// temporary aliases, and ownership by the running call until the module
// hands an array on.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/address_sanitizer.h"
#include "host/host_internal.h"

namespace quillet {
namespace host {
namespace {

// Multiplies in 64 bits, so two 32-bit extents cannot overflow the product. An extent of 0 makes
// the count 0, and no extents at all give 1.
int64_t countOf(const Dims& dims) {
    int64_t count = 1;
    for (int32_t d : dims) count *= d;
    return count;
}

// Frees the array again when it cannot be recorded.
void trackIfInCall(HostArray* array) {
    // Outside a running call nothing is recorded, and the array belongs to whoever made it. Inside
    // one it goes on the created list, and the call owns it until, for example, qrt_setField or
    // qrt_destroyArray takes it off.
    CallState& state = callState();
    if (!state.active) return;
    try {
        state.created.push_back(array);
    } catch (const std::bad_alloc&) {
        freeArray(array);
        throw;
    }
    // Set after the push has succeeded, because qrt_destroyArray reads the flag as a sign that the
    // list holds the array.
    array->callOwned = true;
}

// Freed array records kept for the next arrays of the thread, each with the
// room of its extents: a call makes and frees a dozen arrays, and a record
// is two allocations. The address sanitizer build keeps none, so that it
// sees every use after a free.
#if QUILLET_ADDRESS_SANITIZER
constexpr size_t kSpareRecords = 0;
#else
constexpr size_t kSpareRecords = 64;
#endif

// Given back when the thread ends; a record freed later still (by the end
// of another thread-local object) is deleted at once.
struct SpareRecords {
    HostArray* records[kSpareRecords > 0 ? kSpareRecords : 1] = {};
    size_t count = 0;
    bool ended = false;
    ~SpareRecords() {
        while (count > 0) delete records[--count];
        ended = true;
    }
};

SpareRecords& spareRecords() { return threadOwn<SpareRecords>(); }

// Takes the record retired last, or a fresh one when none is spare, and sets class, flags,
// pointers and count anew. Field names and slots need no reset, as retireRecord has emptied them.
// There is no element block yet: the caller attaches one.
HostArray* newRecord(HostClass cls, const int32_t* dims, size_t dimCount, bool complex) {
    SpareRecords& spare = spareRecords();
    std::unique_ptr<HostArray> fresh;
    HostArray* array = nullptr;
    if (spare.count == 0) {
        fresh = std::make_unique<HostArray>();
        array = fresh.get();
    } else {
        array = spare.records[spare.count - 1];
    }
    array->dims.assign(dims, dimCount);  // may throw: the record is still spare or fresh
    if (fresh) {
        fresh.release();
    } else {
        spare.count -= 1;
    }
    array->cls = cls;
    array->complex = complex;
    array->data = nullptr;
    array->imagData = nullptr;
    array->refs = 1;
    array->callOwned = false;
    array->borrowed = false;
    return array;
}

// Keeps the record for newRecord unless 64 are already waiting. In the sanitizer build the limit
// is 0, so count equals it from the start and the record is deleted.
void retireRecord(HostArray* array) {
    SpareRecords& spare = spareRecords();
    if (spare.ended || spare.count == kSpareRecords) {
        delete array;
        return;
    }
    // Without this a reused record would carry the old slots, and freeArray would free those
    // fields a second time.
    array->fieldNames.clear();
    array->fields.clear();
    spare.records[spare.count++] = array;
}

// Calls f(dims, count) with the extents a module passes, with trailing 1s
// up to two dimensions.
template <class F>
auto withAtLeastTwoDims(int32_t dimCount, const int32_t* dims, F f) {
    if (dimCount >= 2) return f(dims, static_cast<size_t>(dimCount));
    // One extent of 5 becomes 5 x 1, and no extents become 1 x 1. padded lives only for this call,
    // so f must copy the extents and not keep the pointer.
    int32_t padded[2] = {1, 1};
    for (int32_t d = 0; d < dimCount; ++d) padded[d] = dims[d];
    return f(padded, size_t{2});
}

// The elements are zero unless the maker writes every one of them itself
// (`written`).
HostArray* makeArrayOf(HostClass cls, const int32_t* dims, size_t dimCount, bool complex, bool written = false) {
    // Makes the record first, then the element blocks, then the entry in the call's list, so that
    // an array whose allocation failed is never on that list.
    HostArray* array = newRecord(cls, dims, dimCount, complex);
    // A 2 x 3 double array needs 6 * 8 = 48 bytes. Records, with an element size of 0, and empty
    // arrays get no block and keep a null data pointer.
    const size_t bytes = static_cast<size_t>(countOf(array->dims)) * elementBytes(cls);
    if (bytes > 0) {
        array->data = countedAlloc(bytes, !written);
        if (complex) array->imagData = countedAlloc(bytes, !written);
        if (array->data == nullptr || (complex && array->imagData == nullptr)) {
            freeArray(array);
            throw std::bad_alloc();
        }
    }
    trackIfInCall(array);
    return array;
}

}  // namespace

size_t elementBytes(HostClass cls) {
    switch (cls) {
        case HostClass::Double: return sizeof(double);
        case HostClass::Logical: return sizeof(bool);
        case HostClass::Char: return sizeof(char);
        case HostClass::Record: return 0;
    }
    return 0;
}

const char* className(HostClass cls) {
    switch (cls) {
        case HostClass::Double: return "double";
        case HostClass::Logical: return "logical";
        case HostClass::Char: return "char";
        case HostClass::Record: return "struct";
    }
    return "unknown";
}

// A negative extent stands for any length: {-1, 1} gives Nx1 and {1, 7} gives 1x7.
std::string describeDims(const int32_t* dims, size_t count) {
    std::string text;
    for (size_t d = 0; d < count; ++d) {
        if (d > 0) text += "x";
        text += dims[d] < 0 ? std::string("N") : std::to_string(dims[d]);
    }
    return text;
}

HostArray* makeArray(HostClass cls, int32_t rows, int32_t cols, bool complex) {
    const int32_t dims[2] = {rows, cols};
    return makeArrayOf(cls, dims, 2, complex);
}

// Frees the array whatever its count says; releaseArray is the counted way in. Fields go first,
// nested records through the same recursion. A borrowed data block is left to its lender, while
// imagData needs no such test because borrowed arrays are made real.
void freeArray(HostArray* array) {
    for (HostArray* field : array->fields)
        if (field != nullptr) freeArray(field);
    if (!array->borrowed) countedFree(array->data);
    countedFree(array->imagData);
    retireRecord(array);
}

void releaseArray(HostArray* array) {
    if (array != nullptr && --array->refs == 0) freeArray(array);
}

ArrayPtr newDoubleMatrix(int32_t rows, int32_t cols) {
    return ArrayPtr(makeArray(HostClass::Double, rows, cols, false));
}

ArrayPtr newDoubleColumn(const std::vector<double>& values) {
    ArrayPtr array = newDoubleMatrix(static_cast<int32_t>(values.size()), 1);
    if (!values.empty()) std::memcpy(array->data, values.data(), values.size() * sizeof(double));
    return array;
}

ArrayPtr newDoubleRow(const std::vector<double>& values) {
    ArrayPtr array = newDoubleMatrix(1, static_cast<int32_t>(values.size()));
    if (!values.empty()) std::memcpy(array->data, values.data(), values.size() * sizeof(double));
    return array;
}

ArrayPtr newDoubleScalar(double value) { return newDoubleRow({value}); }

namespace {

// Wraps the caller's memory without a copy, so that memory must outlive the array. The const is
// cast away for the shared data field; the elements are still the lender's and are not to be
// written.
ArrayPtr borrowMatrix(HostClass cls, int32_t rows, int32_t cols, const void* data) {
    const int32_t dims[2] = {rows, cols};
    HostArray* array = newRecord(cls, dims, 2, false);
    array->data = const_cast<void*>(data);
    // Set before the tracking step: if that fails it frees the array, and the flag then keeps
    // freeArray away from the lender's data.
    array->borrowed = true;
    trackIfInCall(array);
    return ArrayPtr(array);
}

void requireCharCount(const char* maker, int32_t rows, int32_t cols, std::string_view text) {
    if (static_cast<int64_t>(text.size()) != int64_t{rows} * cols)
        throw std::invalid_argument(std::string(maker) + ": the text does not hold rows * cols characters");
}

}  // namespace

ArrayPtr borrowDoubleMatrix(int32_t rows, int32_t cols, const double* data) {
    return borrowMatrix(HostClass::Double, rows, cols, data);
}

ArrayPtr borrowCharMatrix(int32_t rows, int32_t cols, std::string_view text) {
    requireCharCount("borrowCharMatrix", rows, cols, text);
    return borrowMatrix(HostClass::Char, rows, cols, text.data());
}

ArrayPtr newComplexMatrix(int32_t rows, int32_t cols) {
    return ArrayPtr(makeArray(HostClass::Double, rows, cols, true));
}

ArrayPtr newLogicalMatrix(int32_t rows, int32_t cols) {
    return ArrayPtr(makeArray(HostClass::Logical, rows, cols, false));
}

ArrayPtr newLogicalScalar(bool value) {
    ArrayPtr array = newLogicalMatrix(1, 1);
    *static_cast<bool*>(array->data) = value;
    return array;
}

ArrayPtr newCharRow(std::string_view text) {
    ArrayPtr array(makeArray(HostClass::Char, 1, static_cast<int32_t>(text.size()), false));
    if (!text.empty()) std::memcpy(array->data, text.data(), text.size());
    return array;
}

ArrayPtr newCharMatrix(int32_t rows, int32_t cols, std::string_view text) {
    requireCharCount("newCharMatrix", rows, cols, text);
    ArrayPtr array(makeArray(HostClass::Char, rows, cols, false));
    if (!text.empty()) std::memcpy(array->data, text.data(), text.size());
    return array;
}

ArrayPtr newRecordArray(int32_t rows, int32_t cols, const std::vector<std::string>& names) {
    ArrayPtr array(makeArray(HostClass::Record, rows, cols, false));
    array->fieldNames = names;
    // One slot for each pair of element and name, all null until set: 1 x 8 elements with 4 names
    // make 32 slots.
    array->fields.assign(static_cast<size_t>(countOf(array->dims)) * names.size(), nullptr);
    return array;
}

namespace {

// Slots lie element by element, with the names in order inside each: for the names xData and
// yData, yData of element 3 is slot 3 * 2 + 1 = 7. An unknown name or an index out of range
// throws, so callers can use the result unchecked.
size_t fieldSlot(const HostArray* record, int32_t index, const std::string& name) {
    const auto found = std::find(record->fieldNames.begin(), record->fieldNames.end(), name);
    if (found == record->fieldNames.end() || index < 0 || index >= countOf(record->dims))
        throw std::out_of_range("no field '" + name + "' at element " + std::to_string(index));
    return static_cast<size_t>(index) * record->fieldNames.size() +
           static_cast<size_t>(found - record->fieldNames.begin());
}

}  // namespace

// Passes the value's reference to the record. The slot is looked up first, so an unknown field
// throws before the old value is released. callOwned is cleared because the record, not the call,
// now decides when the value goes.
void setRecordField(HostArray* record, int32_t index, const std::string& name, ArrayPtr value) {
    HostArray*& slot = record->fields[fieldSlot(record, index, name)];
    if (slot != nullptr) releaseArray(slot);
    value->callOwned = false;
    slot = value.release();
}

HostClass arrayClass(const HostArray* array) { return array->cls; }
bool isComplex(const HostArray* array) { return array->complex; }
std::vector<int32_t> arrayDims(const HostArray* array) { return {array->dims.begin(), array->dims.end()}; }
int32_t dimensionCount(const HostArray* array) { return static_cast<int32_t>(array->dims.size()); }
int32_t elementCount(const HostArray* array) { return static_cast<int32_t>(countOf(array->dims)); }
double* doubleData(HostArray* array) { return static_cast<double*>(array->data); }
const double* doubleData(const HostArray* array) { return static_cast<const double*>(array->data); }
double* imagData(HostArray* array) { return static_cast<double*>(array->imagData); }
const bool* logicalData(const HostArray* array) { return static_cast<const bool*>(array->data); }

// The view points into the array and has no terminator; its length comes from the extents, and it
// must not be used after the array is freed.
std::string_view charView(const HostArray* array) {
    return {static_cast<const char*>(array->data), static_cast<size_t>(countOf(array->dims))};
}

std::string charText(const HostArray* array) { return std::string(charView(array)); }

std::vector<double> doubleValues(const HostArray* array) {
    const double* data = doubleData(array);
    return std::vector<double>(data, data + countOf(array->dims));
}

// Accepts a 1 x 1 double or logical with exactly two extents, turning true into 1.0. When it
// returns false, value is left as it was. For a complex scalar only the real part is read.
bool readScalar(const HostArray* array, double& value) {
    if (array->dims.size() != 2 || array->dims[0] != 1 || array->dims[1] != 1) return false;
    if (array->cls == HostClass::Double) {
        value = *static_cast<const double*>(array->data);
        return true;
    }
    if (array->cls == HostClass::Logical) {
        value = *static_cast<const bool*>(array->data) ? 1.0 : 0.0;
        return true;
    }
    return false;
}

// Tells whether the data block can leave the array: it must be one real double block, not lent,
// with no alias, and not on the running call's list.
bool ownedAlone(const HostArray* array) {
    return array->cls == HostClass::Double && !array->complex && !array->borrowed && array->refs == 1 &&
           !array->callOwned;
}

double* takeDoubleData(HostArray* array) {
    if (!ownedAlone(array))
        throw std::invalid_argument("takeDoubleData: not a real double array the host program owns alone");
    void* block = array->data;
    // The array stays usable as an empty 0 x 0 one, and with data null its later release cannot
    // free the block the caller now holds.
    array->data = nullptr;
    const int32_t empty[2] = {0, 0};
    array->dims.assign(empty, 2);  // held in the record: cannot fail
    uncount(block);
    return static_cast<double*>(block);
}

const std::vector<std::string>& fieldNames(const HostArray* array) { return array->fieldNames; }

const HostArray* recordField(const HostArray* record, int32_t index, const std::string& name) {
    return record->fields[fieldSlot(record, index, name)];
}

}  // namespace host

extern "C" {

// Returns the same array with one more reference, not a copy. The alias is recorded before the
// count goes up, so a failed push leaves the count correct. Each alias is paired with a
// qrt_destroyArray.
HostArray* qrt_aliasArray(HostArray* array) {
    host::hostOperation(nullptr, [&] { host::callState().aliases.push_back(array); });
    array->refs += 1;
    return array;
}

// Drops a temporary reference or, for an array the call created and still
// owns, the call's own reference, so that the end of the call does not
// release it again.
void qrt_destroyArray(HostArray* array) {
    host::CallState& state = host::callState();
    // The search runs from the back, so the newest alias goes first: destroying a in {a, b, a}
    // leaves {a, b}. An array that is both aliased and created loses the alias and stays with the
    // call.
    const auto alias = std::find(state.aliases.rbegin(), state.aliases.rend(), array);
    if (alias != state.aliases.rend()) {
        // A reverse iterator's base() is one element further on, so stepping with next() first is
        // what makes erase hit the element found.
        state.aliases.erase(std::next(alias).base());
    } else if (array->callOwned) {
        array->callOwned = false;
        state.created.erase(std::remove(state.created.begin(), state.created.end(), array), state.created.end());
    }
    host::releaseArray(array);
}

HostArray* qrt_assignArray(HostArray* array) { return array; }

// The module counts elements in 32 bits: a larger array is refused before
// anything is allocated or copied.
HostArray* qrt_protectArray(HostArray* array) {
    const int64_t count = host::countOf(array->dims);
    if (count > INT32_MAX || count < 0)
        host::raiseBuilt(nullptr, nullptr, host::id::SizeOverflow, [&]() -> std::vector<host::MessageValue> {
            const int64_t rows = array->dims.size() == 0 ? 1 : array->dims[0];
            // rows is tested to avoid a division by zero. Extents 50000 x 50000 x 2 make
            // 5000000000 elements, over the 32-bit limit, and are reported as 50000 by 100000.
            return {std::to_string(rows), std::to_string(rows == 0 ? 0 : count / rows)};
        });
    HostArray* copy = host::hostOperation(nullptr, [&] { return host::makeArrayOf(array->cls, array->dims.begin(), array->dims.size(), array->complex, true); });
    const size_t bytes = static_cast<size_t>(count) * host::elementBytes(array->cls);
    if (bytes > 0) {
        std::memcpy(copy->data, array->data, bytes);
        if (array->complex) std::memcpy(copy->imagData, array->imagData, bytes);
    }
    return copy;
}

void* qrt_arrayData(HostArray* array) { return array->data; }

// The array becomes the owner of buffer, so buffer leaves the pending list and borrowed is
// cleared, which lets freeArray free it later. The old block is freed unless it was lent or is the
// buffer itself. The extents are not touched and must be set to match.
void qrt_setArrayData(HostArray* array, void* buffer) {
    auto& pending = host::callState().pendingOutputs;
    pending.erase(std::remove(pending.begin(), pending.end(), buffer), pending.end());
    if (array->data != buffer && !array->borrowed) host::countedFree(array->data);
    array->data = buffer;
    array->borrowed = false;
}

void qrt_setArrayDimensions(HostArray* array, int32_t dimCount, const int32_t* dims) {
    host::hostOperation(nullptr, [&] {
        host::withAtLeastTwoDims(dimCount, dims, [&](const int32_t* d, size_t count) { array->dims.assign(d, count); });
    });
}

HostArray* qrt_createNumericArray(int32_t dimCount, const int32_t* dims, int32_t cls, bool complex) {
    return host::hostOperation(nullptr, [&] {
        return host::withAtLeastTwoDims(dimCount, dims, [&](const int32_t* d, size_t count) {
            return host::makeArrayOf(static_cast<HostClass>(cls), d, count, complex);
        });
    });
}

HostArray* qrt_createDoubleScalar(double value) {
    static constexpr int32_t dims[2] = {1, 1};
    HostArray* array =
        host::hostOperation(nullptr, [] { return host::makeArrayOf(HostClass::Double, dims, 2, false, true); });
    *static_cast<double*>(array->data) = value;
    return array;
}

HostArray* qrt_createLogicalMatrix(int32_t rows, int32_t cols) {
    return host::hostOperation(nullptr, [&] { return host::makeArray(HostClass::Logical, rows, cols, false); });
}

HostArray* qrt_createString(const char* text) {
    const size_t length = std::strlen(text);
    HostArray* array = host::hostOperation(nullptr,
        [&] { return host::makeArray(HostClass::Char, 1, static_cast<int32_t>(length), false); });
    if (length > 0) std::memcpy(array->data, text, length);
    return array;
}

HostArray* qrt_createRecordArray(int32_t dimCount, const int32_t* dims, int32_t fieldCount,
                             const char* const* fieldNames) {
    return host::hostOperation(nullptr, [&] {
        HostArray* array = host::withAtLeastTwoDims(dimCount, dims, [&](const int32_t* d, size_t count) {
            return host::makeArrayOf(HostClass::Record, d, count, false);
        });
        array->fieldNames.assign(fieldNames, fieldNames + fieldCount);
        array->fields.assign(static_cast<size_t>(host::countOf(array->dims)) * static_cast<size_t>(fieldCount),
                             nullptr);
        return array;
    });
}

void qrt_setField(HostArray* record, int32_t index, const char* fieldName, HostArray* value) {
    auto& created = host::callState().created;
    // Taken off the call's list before the record gets it; left there, the value would be released
    // by both the call and the record.
    created.erase(std::remove(created.begin(), created.end(), value), created.end());
    host::hostOperation(nullptr, [&] { host::setRecordField(record, index, fieldName, host::ArrayPtr(value)); });
}

void qrt_importCharArray(const CallContext*, HostArray* array, char* destination, int32_t count) {
    // Copies count bytes without looking at the extents, so importChars checks for 1 x count
    // first; destination gets no terminator.
    std::memcpy(destination, array->data, static_cast<size_t>(count));
}

HostArray* qrt_rebuildSerialized(const char* const*, int32_t, int32_t) {
    // Our host keeps no resolved-function table: the record is empty.
    return host::hostOperation(nullptr, [] { return host::makeArray(HostClass::Record, 1, 1, false); });
}

const char* qrt_hostVersion() { return "quillet-host 1.0"; }

}  // extern "C"
}  // namespace quillet
