/*
 * Converts a call's result to a Python object according to its class. Double elements are moved to
 * the heap and lent to a NumPy array that owns them through a capsule, logicals are copied, text
 * is decoded, and records call toPython again for each field. Arrays keep the column-major layout
 * through explicit strides.
 */
#include "python/src/to_python.h"

#include <pybind11/numpy.h>

#include <cstring>
#include <memory>

namespace py = pybind11;

namespace quillet::python {
namespace {

std::vector<py::ssize_t> shapeOf(const Value& value) { return {value.dims.begin(), value.dims.end()}; }

// The first index moves fastest: a 3x4 array of doubles gets strides of 8 and 24 bytes.
std::vector<py::ssize_t> columnMajorStrides(const Value& value, py::ssize_t itemSize) {
    std::vector<py::ssize_t> strides;
    py::ssize_t stride = itemSize;
    for (int32_t d : value.dims) {
        strides.push_back(stride);
        stride *= d;
    }
    return strides;
}

// A float64 array of the value's shape over `numbers` (a container of its
// doubles, column-major), which the array owns from then on: no copy.
template <class Numbers>
py::object doublesOver(Numbers numbers, const Value& value) {
    const std::vector<py::ssize_t> shape = shapeOf(value);
    const std::vector<py::ssize_t> strides = columnMajorStrides(value, sizeof(double));
    // With no elements there is nothing to own, so NumPy allocates the array and no capsule is
    // made.
    if (numbers.empty()) return py::array_t<double>(shape, strides);
    auto owned = std::make_unique<Numbers>(std::move(numbers));
    // The unique_ptr still owns the container while the capsule is created, so a failure there
    // frees it.
    const py::capsule release(owned.get(), [](void* p) { delete static_cast<Numbers*>(p); });
    // The capsule deletes them from here on.
    const double* data = owned.release()->data();
    // Passing the capsule as base makes NumPy refer to the memory; without it the constructor
    // would copy.
    return py::array_t<double>(shape, strides, data, release);
}

py::object flags(const Value& value) {
    py::array_t<bool> array(shapeOf(value), columnMajorStrides(value, sizeof(bool)));
    if (!value.logicals.empty()) std::memcpy(array.mutable_data(), value.logicals.data(), value.logicals.size());
    return std::move(array);
}

py::object records(Value&& value) {
    py::list list;
    const size_t fieldCount = value.fieldNames.size();
    const int32_t count = elementCount(value);
    for (int32_t i = 0; i < count; ++i) {
        py::dict element;
        // Fields lie record after record: with two fields, field 0 of record 1 is at index 2.
        // Moving them out spares nested arrays a copy.
        for (size_t f = 0; f < fieldCount; ++f)
            element[py::str(value.fieldNames[f])] =
                toPython(std::move(value.fields[static_cast<size_t>(i) * fieldCount + f]));
        list.append(element);
    }
    return std::move(list);
}

}  // namespace

py::object toPython(Value&& value) {
    switch (value.cls) {
        case ValueClass::Double:
            return doublesOver(std::move(value.numbers), value);
        case ValueClass::Logical:
            return flags(value);
        case ValueClass::Char:
            // Malformed UTF-8 becomes replacement characters instead of raising an error.
            return py::reinterpret_steal<py::object>(
                PyUnicode_DecodeUTF8(value.text.data(), static_cast<Py_ssize_t>(value.text.size()), "replace"));
        case ValueClass::Record:
            return records(std::move(value));
    }
    return py::none();
}

py::object toPython(TakenValue&& taken) {
    // The elements may sit beside the value instead of in it; the value then still supplies the
    // shape.
    if (taken.value.cls == ValueClass::Double && taken.value.numbers.empty())
        return doublesOver(std::move(taken.numbers), taken.value);
    return toPython(std::move(taken.value));
}

}  // namespace quillet::python
