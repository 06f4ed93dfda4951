/*
 * Keeps a refused option's key and rule apart, so its message can be rebuilt under another
 * spelling.
 */
#include "quillet/options.h"

namespace quillet {

// The base class is initialised first, so its message reads key and rule before they are moved
// from.
OptionError::OptionError(std::string key, std::string rule, bool wrongType)
    : std::invalid_argument(camelCaseOf(key) + " must " + rule),
      key_(std::move(key)),
      rule_(std::move(rule)),
      wrongType_(wrongType) {}

std::string OptionError::messageFor(const std::string& spelledKey) const {
    return spelledKey + " must " + rule_;
}

std::string camelCaseOf(const std::string& key) {
    std::string out;
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            upper = true;
            continue;
        }
        // Only a to z is raised, so "top_5" gives "top5"; a trailing underscore just vanishes.
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

std::string commandLineOptionOf(const std::string& key) {
    std::string out = "--";
    for (char c : key) out += c == '_' ? '-' : c;
    return out;
}

}  // namespace quillet
