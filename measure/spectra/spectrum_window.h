// The check of a spectrum window's name and shape, apart from making it: a
// spectrum checks them before it builds its transform.
#pragma once

#include <string>

namespace quillet {

// Throws OptionError for what spectrumWindow refuses: an unknown window, or
// a Kaiser beta outside 0 to 700.
void checkSpectrumWindow(const std::string& window, double beta);

}  // namespace quillet
