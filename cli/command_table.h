// The tool's subcommands, one row each: its name, what it does, whether
// batch runs it, and how it declares its options. The parser is made
// from this table (cli/main.cpp); `quillet batch NAME` declares the same
// options through the same row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/option_list.h"

namespace quillet::cli {

// Runs the command on the options it declared; returns the exit status.
using Run = std::function<int()>;

struct Command {
    const char* name;
    const char* summary;
    bool inBatch;  // quillet batch runs it (by its name, or its function's in the option table)
    // Declares the command's options (and the footer of its --help) into
    // `options`, over options of its own that the returned Run reads;
    // nullptr for batch, whose subcommands are the rows inBatch.
    Run (*declare)(OptionList& options);
};

const std::vector<Command>& commandTable();

// --json, --digits N and --exact (not both), the options of a command's
// text and JSON output; `byDefault` says the digits written without either
// in the help.
void addOutputOptions(OptionList& options, bool& json, const std::string& byDefault = "six");
// After the parse: --exact, when given, sets the text output's digits
// (--digits sets them as it is read); UsageError beside --digits.
void setOutputDigits(const OptionList& options);

}  // namespace quillet::cli
