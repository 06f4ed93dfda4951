// What a failed call reports, as our host builds it and the C++ API's Error
// holds it: one record from the raise to the front ends.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quillet {

// A typed message argument: a 32-bit integer or a string.
using MessageValue = std::variant<int32_t, std::string>;

// The message identifier exactly as raised, its typed arguments in order, a
// readable message, and the chain of sites, innermost first (each names a
// function and a file relative to the source tree).
struct ErrorReport {
    std::string identifier;
    std::vector<MessageValue> arguments;
    std::string message;
    std::vector<std::string> sites;
};

}  // namespace quillet
