// NumPy arrays over the elements of a quillet::ResultArray, which they take
// over: no copy, and the elements are released with the last view of them.
#pragma once

#include <pybind11/numpy.h>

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

}  // namespace quillet::python
