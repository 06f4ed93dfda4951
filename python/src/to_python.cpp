#include "python/src/to_python.h"

#include <pybind11/numpy.h>

#include <cstring>

namespace py = pybind11;

namespace quillet::python {
namespace {

std::vector<py::ssize_t> shapeOf(const Value& value) { return {value.dims.begin(), value.dims.end()}; }

std::vector<py::ssize_t> columnMajorStrides(const Value& value, py::ssize_t itemSize) {
    std::vector<py::ssize_t> strides;
    py::ssize_t stride = itemSize;
    for (int32_t d : value.dims) {
        strides.push_back(stride);
        stride *= d;
    }
    return strides;
}

py::object doubles(Value&& value) {
    const std::vector<py::ssize_t> shape = shapeOf(value);
    const std::vector<py::ssize_t> strides = columnMajorStrides(value, sizeof(double));
    if (value.numbers.empty()) return py::array_t<double>(shape, strides);
    auto* owned = new std::vector<double>(std::move(value.numbers));
    py::capsule release(owned, [](void* p) { delete static_cast<std::vector<double>*>(p); });
    return py::array_t<double>(shape, strides, owned->data(), release);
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
            return doubles(std::move(value));
        case ValueClass::Logical:
            return flags(value);
        case ValueClass::Char:
            return py::reinterpret_steal<py::object>(
                PyUnicode_DecodeUTF8(value.text.data(), static_cast<Py_ssize_t>(value.text.size()), "replace"));
        case ValueClass::Record:
            return records(std::move(value));
    }
    return py::none();
}

}  // namespace quillet::python
