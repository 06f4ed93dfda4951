// The interrupt request a thread's calls and long work listen to
// (quillet::InterruptScope), for the call driver of the C++ API.
#pragma once

#include <string_view>

#include "quillet/error.h"

namespace quillet {

// The request this thread listens to; null when none.
InterruptRequest* listenedRequest() noexcept;

// The host's interruption error, as a call of `name` ends with it.
Error interruptedError(std::string_view name);

}  // namespace quillet
