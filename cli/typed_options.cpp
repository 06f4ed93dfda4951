/*
 * Adds CLI11 options whose text is read by parseNumber instead of the library's own conversion.
 * Each function registers a callback that receives the raw text, checks it and writes the target,
 * or throws CLI::ValidationError with the option's name and the text typed. The callbacks hold a
 * reference to the target, which must therefore live until parsing is over.
 */
#include "cli/typed_options.h"

#include <cmath>

#include "cli/numbers.h"

namespace quillet::cli {

// The target stays empty when the option is not typed, so the caller can tell that from a typed
// value.
CLI::Option* addNumberOption(CLI::App* app, const std::string& name, std::optional<double>& target,
                             const std::string& help, const char* typeName) {
    return app
        ->add_option_function<std::string>(
            name,
            [name, &target](const std::string& text) {
                target = parseNumber(text);
                if (!target) throw CLI::ValidationError(name, "'" + text + "' is not a number");
            },
            help)
        ->type_name(typeName);
}

// The target is written only after the text has passed, so its initial value serves as the
// default.
CLI::Option* addNumberOption(CLI::App* app, const std::string& name, double& target, const std::string& help) {
    return app
        ->add_option_function<std::string>(
            name,
            [name, &target](const std::string& text) {
                const std::optional<double> value = parseNumber(text);
                if (!value) throw CLI::ValidationError(name, "'" + text + "' is not a number");
                target = *value;
            },
            help)
        ->type_name("NUMBER");
}

// A lone number is handed to PeakRange as a single limit. With a comma the text is split at the
// first one, and an empty side leaves that end open: "3," has only a lower limit, ",5" only an
// upper one.
CLI::Option* addRangeOption(CLI::App* app, const std::string& name, std::optional<PeakRange>& target,
                            const std::string& help) {
    return app
        ->add_option_function<std::string>(
            name,
            [name, &target](const std::string& text) {
                const std::size_t comma = text.find(',');
                const auto end = [&](const std::string& part) -> PeakLimit {
                    // Only a comma makes an empty part meaningful; without one, empty text goes on
                    // to parseNumber like any other.
                    if (part.empty() && comma != std::string::npos) return {};
                    const std::optional<double> value = parseNumber(part);
                    if (!value)
                        throw CLI::ValidationError(name, "'" + text + "' is not a number or a range MIN,MAX");
                    return *value;
                };
                if (comma == std::string::npos)
                    target = PeakRange(end(text));
                else
                    target = PeakRange(end(text.substr(0, comma)), end(text.substr(comma + 1)));
            },
            help)
        ->type_name("MIN[,MAX]");
}

namespace {

// Guards the cast to int64: 9.2e18 lies just below 2^63, about 9.223e18, beyond which the
// conversion is undefined. NaN fails the comparison with its floor, infinity fails the bound, and
// 2.5 fails because its floor is 2.
bool isWholeNumber(const std::optional<double>& value) {
    return value && *value == std::floor(*value) && std::fabs(*value) <= 9.2e18;
}

}  // namespace

// For counts with no lower bound here: negative whole numbers pass and are left to the caller.
CLI::Option* addCountOption(CLI::App* app, const std::string& name, std::optional<std::int64_t>& target,
                            const std::string& help) {
    return app
        ->add_option_function<std::string>(
            name,
            [name, &target](const std::string& text) {
                const std::optional<double> value = parseNumber(text);
                if (!isWholeNumber(value)) throw CLI::ValidationError(name, "'" + text + "' is not a whole number");
                target = static_cast<std::int64_t>(*value);
            },
            help)
        ->type_name("COUNT");
}

CLI::Option* addCountOption(CLI::App* app, const std::string& name, std::int64_t& target, std::int64_t least,
                            const std::string& help) {
    return app
        ->add_option_function<std::string>(
            name,
            [name, &target, least](const std::string& text) {
                const std::optional<double> value = parseNumber(text);
                // isWholeNumber comes first because it also tells whether there is a value to
                // compare. With least = 1, "0" is refused and "1" is taken.
                if (!isWholeNumber(value) || *value < static_cast<double>(least))
                    throw CLI::ValidationError(
                        name, "'" + text + "' is not a whole number of at least " + std::to_string(least));
                target = static_cast<std::int64_t>(*value);
            },
            help)
        ->type_name("COUNT");
}

}  // namespace quillet::cli
