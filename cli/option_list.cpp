/*
 * Builds the declarations from which the parser is made, either from a row of the option table or
 * from names and help passed in directly. Most declarations carry a take function that checks one
 * text and stores it in the command's own variable; a flag carries a pointer to its bool instead.
 * Nothing is read while declaring: take runs later, during or after the parse, so the targets, and
 * the rows that take refers to, must outlive the list. Defaults are written to the targets at
 * declaration, and a value that is given then replaces them.
 */
#include "cli/option_list.h"

#include <cmath>

#include "cli/numbers.h"
#include "cli/usage_error.h"
#include "quillet/options.h"

namespace quillet::cli {
namespace {

// The limit lies just under 2^63 (about 9.223e18), so a value that passes can be cast to int64_t
// without overflow. Nan fails the comparison with its own floor; an infinity passes that one but
// fails the limit.
bool isWholeNumber(const std::optional<double>& value) {
    return value && *value == std::floor(*value) && std::fabs(*value) <= 9.2e18;
}

// Nan and the infinities count as numbers here; whether an option accepts them is left to its
// rule, where it has one.
double numberOf(const std::string& text) {
    const std::optional<double> value = parseNumber(text);
    if (!value) throw UsageError("'" + text + "' is not a number");
    return *value;
}

// "--name" of a row.
std::string flagOf(const OptionRow& row) { return commandLineOptionOf(std::string(row.key)); }

// The row's help line with its unit and default.
std::string helpOf(const OptionRow& row) {
    // The remark is gathered in the order unit, rule, default, joined by semicolons. With unit V,
    // a rule text "be above 0" and default 2, it would read "V; above 0; default 2". A flag shows
    // neither rule nor default.
    std::string help(row.help);
    std::string more = row.unit.empty() ? "" : std::string(row.unit);
    std::string rule = row.kind == OptionKind::Flag ? "" : ruleText(row.rule);
    if (rule.rfind("be ", 0) == 0) rule.erase(0, 3);
    if (row.rule.order != OptionOrder::Any)
        rule += std::string(rule.empty() ? "" : ", ") +
                (row.rule.order == OptionOrder::Increasing ? "each above the one before" : "each at least the one before");
    if (!rule.empty()) more += (more.empty() ? "" : "; ") + rule;
    if (row.hasDefault() && row.kind != OptionKind::Flag) {
        std::string value;
        if (row.kind == OptionKind::Number || row.kind == OptionKind::Count) value = numberText(row.number);
        if (row.kind == OptionKind::Choice) value = std::string(row.word);
        // The kind is tested in the loop condition, so the list of defaults is read for Numbers
        // rows alone; they are joined as the user would type them, "1,2,3".
        for (std::size_t i = 0; row.kind == OptionKind::Numbers && i < row.size; ++i)
            value += (i ? "," : "") + numberText(row.numbers[i]);
        more += (more.empty() ? "default " : "; default ") + value;
    }
    if (more.empty()) return help;
    // Into the help's own closing remark, "(default: all; samples)", or one of its own.
    if (help.back() == ')') return help.substr(0, help.size() - 1) + "; " + more + ")";
    return help + " (" + more + ")";
}

// An empty result makes the parser leave its own type name in place. A new OptionKind needs a case
// both here and in valueKindOf, or it ends up with no type name and is handed on as Text.
std::string typeOf(const OptionRow& row) {
    switch (row.kind) {
        case OptionKind::Number: return "NUMBER";
        case OptionKind::Count: return "COUNT";
        case OptionKind::Numbers: return row.size == 2 ? "A,B" : row.size == 3 ? "A,B,C" : "A,B,...";
        case OptionKind::Range: return "MIN[,MAX]";
        case OptionKind::Filter: return "SHAPE,COEFFICIENT";
        case OptionKind::Text: return "TEXT";
        case OptionKind::Choice:
        case OptionKind::Flag: break;
    }
    return "";
}

ValueKind valueKindOf(const OptionRow& row) {
    switch (row.kind) {
        case OptionKind::Number: return ValueKind::Number;
        case OptionKind::Count: return ValueKind::Count;
        case OptionKind::Numbers: return ValueKind::Numbers;
        case OptionKind::Range: return ValueKind::Range;
        case OptionKind::Flag: return ValueKind::Flag;
        case OptionKind::Choice:
        case OptionKind::Filter:
        case OptionKind::Text: break;
    }
    return ValueKind::Text;
}

// A number of the row, as its rule takes it.
double ruledNumber(const OptionRow& row, const std::string& text) {
    // Text that is no number is refused before the rule is asked, so the rule sees just parsed
    // values.
    const double value = numberOf(text);
    requireOption(row, value);
    return value;
}

std::int64_t ruledCount(const OptionRow& row, const std::string& text) {
    const std::optional<double> value = parseNumber(text);
    // Wholeness is judged on the value, not the spelling: "1e3" gives 1000, while "2.5" is
    // refused. This test also has to come first because it covers the empty result that is
    // dereferenced next.
    if (!isWholeNumber(value)) throw UsageError("'" + text + "' is not a whole number");
    requireOption(row, *value);
    return static_cast<std::int64_t>(*value);
}

}  // namespace

// Without a comma find gives npos, and substr then returns the whole of names.
std::string OptionDecl::name() const { return names.substr(0, names.find(',')); }

// "--min-height" becomes "min_height": the leading dashes are erased first, so that they do not
// turn into underscores.
std::string OptionDecl::keyword() const {
    std::string word = name();
    word.erase(0, word.find_first_not_of('-'));
    for (char& c : word)
        if (c == '-') c = '_';
    return word;
}

// Returns the stored element, not the argument, so chained calls such as reading() change what the
// parser will see.
OptionDecl& OptionList::add(OptionDecl option) {
    options_.push_back(std::move(option));
    return options_.back();
}

// Compares with the first name alone: an option declared as "--x,--t" is found by "--x" and not by
// "--t".
const OptionDecl* OptionList::find(const std::string& name) const {
    for (const OptionDecl& option : options_)
        if (option.name() == name) return &option;
    return nullptr;
}

namespace {

OptionDecl declOf(const OptionRow& row) {
    OptionDecl option{flagOf(row), helpOf(row), typeOf(row), valueKindOf(row)};
    for (std::string_view word : row.choices) option.choices.emplace_back(word);
    option.required = row.presence == OptionPresence::Required;
    return option;
}

}  // namespace

// The row's default goes into target now, so a command whose option is not given finds it there.
// The lambda keeps a reference to the row for checking the value later.
OptionDecl& OptionList::row(const OptionRow& row, double& target) {
    OptionDecl option = declOf(row);
    if (row.hasDefault()) target = row.number;
    option.take = [&row, &target](const std::string& text) { target = ruledNumber(row, text); };
    return add(std::move(option));
}

// A default in the row appears in the help but is not stored: target stays as it was, and the
// command can tell an option left out from one given.
OptionDecl& OptionList::row(const OptionRow& row, std::optional<double>& target) {
    OptionDecl option = declOf(row);
    option.take = [&row, &target](const std::string& text) { target = ruledNumber(row, text); };
    return add(std::move(option));
}

OptionDecl& OptionList::row(const OptionRow& row, std::optional<std::int64_t>& target) {
    OptionDecl option = declOf(row);
    option.take = [&row, &target](const std::string& text) { target = ruledCount(row, text); };
    return add(std::move(option));
}

OptionDecl& OptionList::row(const OptionRow& row, std::int64_t& target) {
    OptionDecl option = declOf(row);
    if (row.hasDefault()) target = static_cast<std::int64_t>(row.number);
    option.take = [&row, &target](const std::string& text) { target = ruledCount(row, text); };
    return add(std::move(option));
}

// Parsing is left to range(), which splits the text into its two ends; the flag, help line and
// type name come from the row.
OptionDecl& OptionList::row(const OptionRow& row, std::optional<PeakRange>& target) {
    OptionDecl& option = range(flagOf(row), target, helpOf(row));
    option.typeName = typeOf(row);
    return option;
}

// Sets no take function: the parser writes the bool through the flag pointer.
OptionDecl& OptionList::row(const OptionRow& row, bool& target) {
    OptionDecl& option = flag(flagOf(row), target, helpOf(row));
    return option;
}

OptionDecl& OptionList::row(const OptionRow& row, std::string& target) {
    OptionDecl option = declOf(row);
    if (row.kind == OptionKind::Choice && row.hasDefault()) target = std::string(row.word);
    // The parser compares the whole word with the choices, so a shape followed by its coefficient
    // would match none of them.
    if (row.kind == OptionKind::Filter) option.choices.clear();  // SHAPE,COEFFICIENT: read by the command
    // Numbers are parsed here just to be checked, and the text itself is what is kept. The
    // assignment comes last, so a refused value leaves target unchanged.
    option.take = [&row, &target](const std::string& text) {
        if (row.kind == OptionKind::Number) ruledNumber(row, text);
        std::size_t parts = 1, start = 0;
        // Handles the parts that end in a comma; the one after the last comma is checked below.
        // For "1,2,3" the loop checks 1 and 2 and leaves parts at 3, which a row of size 2 then
        // refuses. A size of 0 takes whatever count is given.
        for (std::size_t comma; row.kind == OptionKind::Numbers && (comma = text.find(',', start)) != std::string::npos;
             start = comma + 1, ++parts)
            ruledNumber(row, text.substr(start, comma - start));
        if (row.kind == OptionKind::Numbers) {
            ruledNumber(row, text.substr(start));
            if (row.size != 0 && parts != row.size)
                throw UsageError("'" + text + "': " + std::to_string(row.size) +
                                 " numbers separated by commas are needed");
        }
        target = text;
    };
    return add(std::move(option));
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
    // Zero marks the option that collects leftover words: the parser does not register it, but
    // passes those words to take once parsing is done.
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

OptionDecl& OptionList::flag(const std::string& names, bool& target, const std::string& help) {
    OptionDecl option{names, help, "", ValueKind::Flag};
    option.flag = &target;
    return add(std::move(option));
}

OptionDecl& OptionList::number(const std::string& names, std::optional<double>& target, const std::string& help,
                               const std::string& typeName) {
    OptionDecl option{names, help, typeName, ValueKind::Number};
    // No row stands behind this option, so there is no range check beyond the text being a number.
    option.take = [&target](const std::string& text) { target = numberOf(text); };
    return add(std::move(option));
}

OptionDecl& OptionList::range(const std::string& names, std::optional<PeakRange>& target, const std::string& help) {
    OptionDecl option{names, help, "MIN[,MAX]", ValueKind::Range};
    option.take = [&target](const std::string& text) {
        const std::size_t comma = text.find(',');
        const auto end = [&](const std::string& part) -> PeakLimit {
            // An empty part is an open end just when there is a comma: "3," has no upper end and
            // ",20" no lower one, while an empty text without a comma goes on to parseNumber. With
            // a second comma, as in "1,2,3", the upper part is "2,3", which is no number.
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

// Writes no default, so target must already hold the value that applies when the option is not
// given.
OptionDecl& OptionList::count(const std::string& names, std::int64_t& target, std::int64_t least,
                              const std::string& help) {
    OptionDecl option{names, help, "COUNT", ValueKind::Count};
    option.take = [&target, least](const std::string& text) {
        const std::optional<double> value = parseNumber(text);
        // The whole-number test comes first, so an empty result is refused before it is
        // dereferenced.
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
    // Appends without counting: the parser enforces the limit in most, and entries already in
    // target stay in front.
    option.take = [&target](const std::string& text) { target.push_back(text); };
    return add(std::move(option));
}

}  // namespace quillet::cli
