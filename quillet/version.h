// The release of quillet, "MAJOR.MINOR.PATCH": the project version of the
// build, the one place it is written.
#pragma once

namespace quillet {

const char* version();

}  // namespace quillet
