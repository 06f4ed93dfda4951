// The C++ API's side of our host: reading a host array into a Value, and
// calls whose results are read straight from the host arrays. Used by the
// API's implementation and tests; not installed.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_api.h"
#include "quillet/result_array.h"
#include "quillet/values.h"

namespace quillet {

static_assert(static_cast<int32_t>(ValueClass::Double) == static_cast<int32_t>(HostClass::Double) &&
                  static_cast<int32_t>(ValueClass::Logical) == static_cast<int32_t>(HostClass::Logical) &&
                  static_cast<int32_t>(ValueClass::Char) == static_cast<int32_t>(HostClass::Char) &&
                  static_cast<int32_t>(ValueClass::Record) == static_cast<int32_t>(HostClass::Record),
              "a value's class is its host array's class code");

// Reads a host array into a Value (records recursively).
Value toValue(const HostArray* array);

// The element of a 1x1 double or logical host array, as scalarOf gives it
// from the array's Value; std::invalid_argument otherwise.
double scalarOf(const HostArray* array);

// The elements of a host array that host::ownedAlone, taken out of it as
// they are, without a copy (given back to the host when the result goes).
ResultArray<double> takenDoubles(HostArray* array);

// Calls entry point `name` as call() does, but hands the result arrays to
// `read` (before they are released; it may release them one by one) instead
// of copying them into values: for the functions by meaning that read large
// results straight into their own records.
using ResultReader = std::function<void(std::vector<host::ArrayPtr>& results)>;
void callAndRead(std::string_view name, std::initializer_list<Arg> args, int32_t nargout, const ResultReader& read);

}  // namespace quillet
