#include "cli/option_list.h"

#include <cmath>

#include "cli/numbers.h"
#include "cli/usage_error.h"

namespace quillet::cli {
namespace {

bool isWholeNumber(const std::optional<double>& value) {
    return value && *value == std::floor(*value) && std::fabs(*value) <= 9.2e18;
}

double numberOf(const std::string& text) {
    const std::optional<double> value = parseNumber(text);
    if (!value) throw UsageError("'" + text + "' is not a number");
    return *value;
}

}  // namespace

std::string OptionDecl::name() const { return names.substr(0, names.find(',')); }

std::string OptionDecl::keyword() const {
    std::string word = name();
    word.erase(0, word.find_first_not_of('-'));
    for (char& c : word)
        if (c == '-') c = '_';
    return word;
}

OptionDecl& OptionList::add(OptionDecl option) {
    options_.push_back(std::move(option));
    return options_.back();
}

const OptionDecl* OptionList::find(const std::string& name) const {
    for (const OptionDecl& option : options_)
        if (option.name() == name) return &option;
    return nullptr;
}

OptionDecl& OptionList::positional(const std::string& name, std::string& target, const std::string& help) {
    OptionDecl option{name, help, "", ValueKind::Text, OptionUse::Read};
    option.positional = option.required = true;
    option.take = [&target](const std::string& text) { target = text; };
    return add(std::move(option));
}

OptionDecl& OptionList::rest(const std::string& name, std::vector<std::string>& target, const std::string& help) {
    OptionDecl option{name, help, "", ValueKind::Columns};
    option.positional = true;
    option.most = 0;
    option.take = [&target](const std::string& text) { target.push_back(text); };
    return add(std::move(option));
}

OptionDecl& OptionList::text(const std::string& names, std::string& target, const std::string& help,
                             const std::string& typeName) {
    OptionDecl option{names, help, typeName, ValueKind::Text};
    option.take = [&target](const std::string& text) { target = text; };
    return add(std::move(option));
}

OptionDecl& OptionList::choice(const std::string& names, std::string& target, std::vector<std::string> choices,
                               const std::string& help) {
    OptionDecl& option = text(names, target, help, "");
    option.choices = std::move(choices);
    return option;
}

OptionDecl& OptionList::flag(const std::string& names, bool& target, const std::string& help) {
    OptionDecl option{names, help, "", ValueKind::Flag};
    option.flag = &target;
    return add(std::move(option));
}

OptionDecl& OptionList::number(const std::string& names, double& target, const std::string& help) {
    OptionDecl option{names, help, "NUMBER", ValueKind::Number};
    option.take = [&target](const std::string& text) { target = numberOf(text); };
    return add(std::move(option));
}

OptionDecl& OptionList::number(const std::string& names, std::optional<double>& target, const std::string& help,
                               const std::string& typeName) {
    OptionDecl option{names, help, typeName, ValueKind::Number};
    option.take = [&target](const std::string& text) { target = numberOf(text); };
    return add(std::move(option));
}

OptionDecl& OptionList::numbers(const std::string& names, std::string& target, std::size_t count,
                                const std::string& help, const std::string& typeName) {
    OptionDecl option{names, help, typeName, count == 1 ? ValueKind::Number : ValueKind::Numbers};
    option.take = [&target, count](const std::string& text) {
        std::size_t parts = 1, start = 0;
        for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1, ++parts)
            numberOf(text.substr(start, comma - start));
        numberOf(text.substr(start));
        if (parts != count && count == 1) throw UsageError("'" + text + "' is not a number");
        if (parts != count)
            throw UsageError("'" + text + "': " + std::to_string(count) + " numbers separated by commas are needed");
        target = text;
    };
    return add(std::move(option));
}

OptionDecl& OptionList::range(const std::string& names, std::optional<PeakRange>& target, const std::string& help) {
    OptionDecl option{names, help, "MIN[,MAX]", ValueKind::Range};
    option.take = [&target](const std::string& text) {
        const std::size_t comma = text.find(',');
        const auto end = [&](const std::string& part) -> PeakLimit {
            if (part.empty() && comma != std::string::npos) return {};
            const std::optional<double> value = parseNumber(part);
            if (!value) throw UsageError("'" + text + "' is not a number or a range MIN,MAX");
            return *value;
        };
        if (comma == std::string::npos)
            target = PeakRange(end(text));
        else
            target = PeakRange(end(text.substr(0, comma)), end(text.substr(comma + 1)));
    };
    return add(std::move(option));
}

OptionDecl& OptionList::count(const std::string& names, std::optional<std::int64_t>& target,
                              const std::string& help) {
    OptionDecl option{names, help, "COUNT", ValueKind::Count};
    option.take = [&target](const std::string& text) {
        const std::optional<double> value = parseNumber(text);
        if (!isWholeNumber(value)) throw UsageError("'" + text + "' is not a whole number");
        target = static_cast<std::int64_t>(*value);
    };
    return add(std::move(option));
}

OptionDecl& OptionList::count(const std::string& names, std::int64_t& target, std::int64_t least,
                              const std::string& help) {
    OptionDecl option{names, help, "COUNT", ValueKind::Count};
    option.take = [&target, least](const std::string& text) {
        const std::optional<double> value = parseNumber(text);
        if (!isWholeNumber(value) || *value < static_cast<double>(least))
            throw UsageError("'" + text + "' is not a whole number of at least " + std::to_string(least));
        target = static_cast<std::int64_t>(*value);
    };
    return add(std::move(option));
}

OptionDecl& OptionList::columns(const std::string& names, std::vector<std::string>& target, std::size_t most,
                                const std::string& help) {
    OptionDecl option{names, help, "COLUMN", ValueKind::Columns};
    option.most = most;
    option.take = [&target](const std::string& text) { target.push_back(text); };
    return add(std::move(option));
}

}  // namespace quillet::cli
