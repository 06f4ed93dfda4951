/*
 * Returns the QUILLET_VERSION macro as it stood when this source was compiled, so callers need not
 * see the macro.
 */
#include "quillet/version.h"

namespace quillet {

const char* version() { return QUILLET_VERSION; }

}  // namespace quillet
