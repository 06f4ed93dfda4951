// NumPy arrays over the elements of a quillet::ResultArray, which they take
// over: no copy, and the elements are released with the last view of them.
#pragma once

#include <pybind11/numpy.h>

#include <cstring>
#include <memory>

#include "quillet/result_array.h"

namespace quillet::python {

// A 1-D NumPy array over the elements of `values`, which it takes over.
template <class T>
pybind11::array_t<T> adopted(ResultArray<T>&& values) {
    auto owned = std::make_unique<ResultArray<T>>(std::move(values));
    const pybind11::capsule release(owned.get(), [](void* p) { delete static_cast<ResultArray<T>*>(p); });
    ResultArray<T>* elements = owned.release();
    return pybind11::array_t<T>(static_cast<pybind11::ssize_t>(elements->size()), elements->data(), release);
}

// A fresh 1-D NumPy array of n elements, not set, made by NumPy's own
// constructor: array_t's builds two vectors for its shape and strides, which
// cost as much as the array when it is short.
template <class T>
pybind11::array_t<T> freshArray(std::size_t n) {
    auto& api = pybind11::detail::npy_api::get();
    Py_intptr_t shape = static_cast<Py_intptr_t>(n);
    PyObject* array = api.PyArray_NewFromDescr_(api.PyArray_Type_, pybind11::dtype::of<T>().release().ptr(), 1,
                                                &shape, nullptr, nullptr, 0, nullptr);
    if (array == nullptr) throw pybind11::error_already_set();
    return pybind11::reinterpret_steal<pybind11::array_t<T>>(array);
}

// A 1-D NumPy array of the elements of `values`: a copy of a short array
// (a fresh array costs less than the capsule that a view needs), a view
// that takes over a long one.
template <class T>
pybind11::array_t<T> numpyOf(ResultArray<T>&& values) {
    constexpr std::size_t kLongest = 1024;  // elements copied
    if (values.size() > kLongest) return adopted(std::move(values));
    pybind11::array_t<T> out = freshArray<T>(values.size());
    if (!values.empty()) std::memcpy(out.mutable_data(), values.data(), values.size() * sizeof(T));
    return out;
}

}  // namespace quillet::python
