// The tool's subcommands, one row each: its name, what it does, the name
// batch also runs it by, and how it declares its options. The parser is made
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
    const char* batchName;  // the Python name batch runs it by; nullptr: not in batch
    // Declares the command's options (and the footer of its --help) into
    // `options`, over options of its own that the returned Run reads;
    // nullptr for batch, whose subcommands are the rows with a batchName.
    Run (*declare)(OptionList& options);
};

const std::vector<Command>& commandTable();

// The command of that name or batch name; nullptr for none.
const Command* commandNamed(const std::string& name);

// --digits N and --json, the options of a command's text and JSON output.
void addOutputOptions(OptionList& options, bool& json);

}  // namespace quillet::cli
