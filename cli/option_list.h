// The options of a subcommand as its command declares them: names, help,
// how a value is read into the command's own options and what the value is
// (for batch, which hands the measuring options on to the Python part). The
// parser (cli/command_line.cpp) is made from these; no command sees it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillet/measurements.h"
#include "quillet/option_table.h"

namespace quillet::cli {

// What an option's value is, as batch writes it for Python: a number, a
// whole number, a text, numbers separated by commas, a peak filter's range
// (MIN[,MAX]), a flag, or the repeated columns of --y.
enum class ValueKind { Number, Count, Text, Numbers, Range, Flag, Columns };

// Whom an option serves: the measurement (and batch), the reading of the
// file (and batch), or one command's output alone (not batch).
enum class OptionUse { Measure, Read, Output };

struct OptionDecl {
    OptionDecl(std::string names_, std::string help_, std::string typeName_ = "", ValueKind kind_ = ValueKind::Text,
               OptionUse use_ = OptionUse::Measure)
        : names(std::move(names_)), help(std::move(help_)), typeName(std::move(typeName_)), kind(kind_), use(use_) {}

    std::string names;     // "--x,--t": the first is the name messages use
    std::string help;
    std::string typeName;  // shown in the help: NUMBER, COUNT, COLUMN, ...; empty for a flag
    ValueKind kind;
    OptionUse use;
    std::vector<std::string> choices;  // the only values it takes; empty: any
    bool positional = false;
    bool required = false;
    static constexpr std::size_t Many = static_cast<std::size_t>(-1);
    std::size_t most = 1;  // values it takes (--y A --y B: 2; Many: any number; 0: the words left over)
    // Reads one value into the command's options; throws UsageError with
    // the reason ("'x' is not a number") for a value it refuses.
    std::function<void(const std::string&)> take;
    bool* flag = nullptr;          // for ValueKind::Flag
    std::vector<std::string> given;  // the values as given, in order (a flag: one "true" each time)
    bool dropped = false;  // left out of this parser (batch leaves out what only shapes a command's output)

    // The option's name as messages write it: the first of `names`.
    std::string name() const;
    // Its Python keyword: the name without dashes, snake_case.
    std::string keyword() const;

    OptionDecl& require() { required = true; return *this; }
    OptionDecl& output() { use = OptionUse::Output; return *this; }
    OptionDecl& reading() { use = OptionUse::Read; return *this; }
    OptionDecl& typed(std::string name) { typeName = std::move(name); return *this; }
};

class OptionList {
public:
    // An option of the option table: its flag, help line (with its unit and
    // default), value type, choices and rule are the row's, and a target
    // with a default starts at the row's. A value outside the row's rule is
    // refused as it is read. Numbers, a Filter and a Number kept as text
    // (for the command to read) go into a string.
    OptionDecl& row(const OptionRow& row, double& target);
    OptionDecl& row(const OptionRow& row, std::optional<double>& target);
    OptionDecl& row(const OptionRow& row, std::optional<std::int64_t>& target);
    OptionDecl& row(const OptionRow& row, std::int64_t& target);
    OptionDecl& row(const OptionRow& row, std::optional<PeakRange>& target);
    OptionDecl& row(const OptionRow& row, bool& target);
    OptionDecl& row(const OptionRow& row, std::string& target);

    // FILE and the like: a required word before or among the options.
    OptionDecl& positional(const std::string& name, std::string& target, const std::string& help);
    // Words after the options that the command reads itself (call's inputs).
    OptionDecl& rest(const std::string& name, std::vector<std::string>& target, const std::string& help);
    OptionDecl& text(const std::string& names, std::string& target, const std::string& help,
                     const std::string& typeName = "TEXT");
    OptionDecl& flag(const std::string& names, bool& target, const std::string& help);
    // NUMBER: a decimal number, nan, inf or -inf.
    OptionDecl& number(const std::string& names, std::optional<double>& target, const std::string& help,
                       const std::string& typeName = "NUMBER");
    // MIN[,MAX]: a least value, or both ends of a range with either left
    // empty for an open end (",20", "3,", ",").
    OptionDecl& range(const std::string& names, std::optional<PeakRange>& target, const std::string& help);
    // COUNT of at least `least` (the reading options, which the tool checks itself).
    OptionDecl& count(const std::string& names, std::int64_t& target, std::int64_t least, const std::string& help);
    // COLUMN given up to `most` times (--y A --y B).
    OptionDecl& columns(const std::string& names, std::vector<std::string>& target, std::size_t most,
                        const std::string& help);

    // Any other option, read by its own `take`.
    OptionDecl& add(OptionDecl option);

    std::deque<OptionDecl>& all() { return options_; }
    std::string footer;  // the end of the command's --help: what it writes and an example

    // The option of that name (its first), or nullptr.
    const OptionDecl* find(const std::string& name) const;

private:
    std::deque<OptionDecl> options_;  // a deque: what the parser holds on to stays in place
};

}  // namespace quillet::cli
