/*
 * Carries a whole report inside a runtime_error and tells interruptions apart by identifier.
 */
#include <utility>

#include "host/host_messages.h"
#include "quillet/error.h"

namespace quillet {

// The base is initialised first, so it reads the message before the report is moved.
Error::Error(ErrorReport report) : std::runtime_error(report.message), report_(std::move(report)) {}

bool Error::interrupted() const { return report_.identifier == host::id::Interrupted; }

}  // namespace quillet
