// Python values of the functions by meaning, checked for their type before
// the C++ API checks their values: a wrong type raises TypeError naming the
// parameter as the user typed it (snake_case).
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quillet/option_table.h"
#include "quillet/samples.h"

namespace quillet::python {

// A 1-D array of real numbers (a NumPy array, an Nx1 column, a list, a
// tuple, a pandas Series, an object with the buffer protocol):
// float64 lent without a copy where it can be, other floats widened,
// integers within +-2**53. TypeError for None, str, dicts, masked, bool,
// complex or text arrays; ValueError for another shape. Arrays whose memory
// the samples use are appended to `keepAlive`.
Samples samplesOf(pybind11::handle value, const std::string& name, std::vector<pybind11::object>& keepAlive);

// True for bool and numpy.bool_.
bool isBool(pybind11::handle value);

// True for one number (int, float, a NumPy scalar): what has arithmetic
// and is neither an array nor a sequence (a pandas Series has arithmetic
// too).
bool isNumber(pybind11::handle value);

// A real number (int, float, NumPy scalar); TypeError for bool, str, None,
// arrays and the like. NaN passes: the C++ API refuses it by name.
double numberOption(pybind11::handle value, const std::string& name);

// Exactly `size` real numbers (a sequence or a 1-D array, each read as
// numberOption reads it); TypeError for another type or length.
std::vector<double> numbersOption(pybind11::handle value, const std::string& name, std::size_t size);

// A count: an int (or a float holding a whole number); None and +inf mean no
// limit. TypeError for other types, ValueError for a fractional or NaN value.
std::optional<std::int64_t> countOption(pybind11::handle value, const std::string& name);

// The value of a Count row that has a default: an int (or a float holding
// a whole number) within the row's rule. TypeError for None and other
// types, ValueError (OptionError) for inf, a fraction or a value outside the
// rule.
std::int64_t countOption(pybind11::handle value, const OptionRow& row);

// The value of a Count row that may be left out: None for None, and for inf
// where the row's rule takes inf (no limit); else as countOption(value,
// row) reads it.
std::optional<std::int64_t> optionalCountOption(pybind11::handle value, const OptionRow& row);

// One of `choices`; TypeError for a non-str, ValueError for another word.
std::string choiceOption(pybind11::handle value, const std::string& name, OptionChoices choices);

// One of a Choice row's words, named by its key.
std::string choiceOption(pybind11::handle value, const OptionRow& row);

// A row's default as a Python value: a float, an int, a bool, a str, a
// tuple of floats, or None for an option that may be left out.
pybind11::object defaultOf(const OptionRow& row);

// The keyword of an option row that has a default or may be left out
// (None), with it; std::logic_error for a row that must be given.
pybind11::arg_v optionArg(const OptionRow& row);

// The keyword of an option row that must be given (no default).
pybind11::arg requiredArg(const OptionRow& row);

}  // namespace quillet::python
