// NumPy arrays (and values NumPy reads as arrays) checked for the host: the
// checks that need no element come first, so nothing is converted or copied
// before the extents are known to fit.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <string>

namespace quillet::python {

// `value` as a NumPy array: arrays as they are, sequences through
// numpy.asarray. Refused with TypeError: None, masked arrays (their mask
// would be lost), and what NumPy cannot read as an array. `label` names the
// argument in messages ("argument 2 (after the name)", "y").
pybind11::array arrayOf(pybind11::handle value, const std::string& label);

// Rows and columns of an array of at most 2 dimensions (0-D: 1x1, 1-D: a
// column); ValueError for more dimensions, an extent beyond 2**31 - 1 or
// more elements than that in all.
struct Extents {
    int32_t rows;
    int32_t cols;
};
Extents extentsOf(const pybind11::array& a, const std::string& label);

// The float64 column-major form of a real numeric array (floats up to 64
// bits widened, integers when every element is within +-2**53, so each is
// exact): the array itself when the host can read it in place, else a copy.
// TypeError for other kinds, ValueError for integers beyond the limit.
pybind11::array realDoubles(const pybind11::array& a, const std::string& label);

// True for NumPy's kinds of text arrays (str_ and bytes_).
bool isText(const pybind11::array& a);

}  // namespace quillet::python
