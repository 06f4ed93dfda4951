// The C++ API's side of our host: reading a host array into a Value. Used by
// the API's implementation and tests; not installed.
#pragma once

#include "host/host_api.h"
#include "quillet/values.h"

namespace quillet {

static_assert(static_cast<int32_t>(ValueClass::Double) == static_cast<int32_t>(HostClass::Double) &&
                  static_cast<int32_t>(ValueClass::Logical) == static_cast<int32_t>(HostClass::Logical) &&
                  static_cast<int32_t>(ValueClass::Char) == static_cast<int32_t>(HostClass::Char) &&
                  static_cast<int32_t>(ValueClass::Record) == static_cast<int32_t>(HostClass::Record),
              "a value's class is its host array's class code");

// Reads a host array into a Value (records recursively).
Value toValue(const HostArray* array);

}  // namespace quillet
