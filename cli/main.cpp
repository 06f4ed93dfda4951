// quillet: the command-line tool. The subcommands are the rows of
// cli/command_table.cpp; this file alone makes the parser from the options
// they declare, runs the one given and turns what it throws into the exit
// status.
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <list>
#include <sstream>

#include <unistd.h>

#include "cli/block_output.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/time_base.h"
#include "cli/usage_error.h"
#include "quillet/call.h"
#include "quillet/option_table.h"
#include "quillet/options.h"
#include "quillet/version.h"

namespace {

using namespace quillet::cli;

const char* const general = R"(
Run `quillet SUBCOMMAND --help` for the options and an example of each.
Columns are chosen alike in every subcommand: --x the abscissa (time or
frequency), --y the values. The text output writes each readout in its
unit, made from the units of the file's columns, with an SI prefix
(rise_time 6.754 ns), in six significant digits (--digits N: N; --exact:
the fewest that read back to the same bits), counts as whole numbers, nan,
inf and -inf as such; --json writes the exact numbers in the units of the
file (time in seconds) and "units": {key: unit}, with "NaN", "Infinity" and
"-Infinity" as strings.
Exit status: 0 success, 1 measurement error (identifier and message on
stderr) or write error, 2 usage error (bad option, argument or input file).)";

const char* const batchFooter = R"(
Each measurement takes the options of its subcommand (the measuring and the
reading ones, with the same defaults and rules: quillet batch pulse --help),
then batch's own. Run `quillet batch MEASUREMENT --help` for them.

Example: quillet batch peaks 'captures/*.csv' --min-height 0.5 --workers 4 --out peaks.csv)";

// A subcommand made from a list of declared options, and what runs it.
struct Parsed {
    CLI::App* app;
    OptionList options;
    Run run;
    std::vector<std::pair<OptionDecl*, CLI::Option*>> added;
    OptionDecl* rest = nullptr;
};

// Reads a value with the declaration's own reader; its refusal (of the text,
// or of the value by its rule) is CLI11's error for the option, which the
// parser reports as for any bad value.
std::function<void(const std::string&)> reader(OptionDecl& option) {
    return [&option](const std::string& text) {
        try {
            option.take(text);
        } catch (const UsageError& error) {
            throw CLI::ValidationError(option.name(), error.what());
        } catch (const quillet::OptionError& error) {
            throw CLI::ValidationError(error.messageFor(option.name()));
        }
        option.given.push_back(text);
    };
}

void addOptions(Parsed& command) {
    for (OptionDecl& option : command.options.all()) {
        if (option.dropped) continue;
        CLI::Option* added = nullptr;
        if (option.positional && option.most == 0) {
            command.app->allow_extras();
            command.rest = &option;
            continue;
        }
        if (option.kind == ValueKind::Flag) {
            added = command.app->add_flag(option.names, *option.flag, option.help);
        } else if (option.most > 1) {
            added = command.app->add_option_function<std::vector<std::string>>(
                option.names,
                [&option, read = reader(option)](const std::vector<std::string>& values) {
                    for (const std::string& value : values) read(value);
                },
                option.help);
            added->expected(option.most == OptionDecl::Many ? -1 : static_cast<int>(option.most));
        } else {
            added = command.app->add_option_function<std::string>(option.names, reader(option), option.help);
        }
        if (!option.typeName.empty()) added->type_name(option.typeName);
        if (!option.choices.empty()) added->check(CLI::IsMember(option.choices));
        if (option.required) added->required();
        command.added.emplace_back(&option, added);
    }
    command.app->footer(command.options.footer);
}

// After the parse: the flags given and the words left for the command.
void collect(Parsed& command) {
    for (auto& [option, added] : command.added)
        if (option->kind == ValueKind::Flag) option->given.assign(added->count(), "true");
    if (command.rest != nullptr)
        for (const std::string& word : command.app->remaining()) command.rest->take(word);
}

int fail(const std::string& message, int status) {
    std::cerr << "quillet: " << message << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe is a write error like any other, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"quillet: measurements of oscilloscope and spectrum display lines.", "quillet"};
    app.footer(general);
    app.set_version_flag("--version", std::string("quillet ") + quillet::version());
    app.require_subcommand(1);
    // A refused command line is told as the tool tells any usage error.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string("quillet: ") + error.what() + "\n";
    });

    std::list<Parsed> commands;
    for (const Command& row : commandTable()) {
        CLI::App* sub = app.add_subcommand(row.name, row.summary);
        if (row.declare != nullptr) {
            Parsed& command = commands.emplace_back(Parsed{sub, {}, {}, {}});
            command.run = row.declare(command.options);
            addOptions(command);
            continue;
        }
        sub->require_subcommand(1);
        sub->footer(batchFooter);
        for (const Command& measurement : commandTable()) {
            if (!measurement.inBatch) continue;
            CLI::App* batch = sub->add_subcommand(measurement.name, measurement.summary);
            // Also by the Python name of the function it runs (find_peaks), as the option table names it.
            const quillet::CommandOptions* rows = quillet::commandNamed(measurement.name);
            if (rows != nullptr && rows->function != measurement.name) batch->alias(std::string(rows->function));
            Parsed& command = commands.emplace_back(Parsed{batch, {}, {}, {}});
            command.run = declareBatch(measurement, command.options);
            addOptions(command);
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version are output like any other: collected and
        // written where a failed write can be told.
        std::ostringstream text;
        if (app.exit(error, text, std::cerr) != 0) return 2;
        const std::string help = text.str();
        try {
            writeAll(STDOUT_FILENO, help.data(), help.size());
        } catch (const WriteError& failure) {
            return fail(failure.what(), 1);
        }
        return 0;
    }
    // The results are written a block at a time as they are formatted; a
    // failed write throws out of the command (badbit rethrows it), which then
    // stops. Output under a block of a command that fails is not written.
    BlockOutput output(STDOUT_FILENO);
    std::streambuf* const terminal = std::cout.rdbuf(&output);
    std::cout.exceptions(std::ios::badbit);
    int status = 0;
    try {
        for (Parsed& command : commands) {
            if (!command.app->parsed()) continue;
            collect(command);
            setOutputDigits(command.options);
            status = command.run();
        }
        sayTimeBase();
        output.flushBlock();
    } catch (...) {
        output.discard();
        std::cout.exceptions(std::ios::goodbit);
        std::cout.clear();
        std::cout.rdbuf(terminal);
        try {
            throw;
        } catch (const WriteError& error) {
            return fail(error.what(), 1);
        } catch (const quillet::Error& error) {
            return fail(error.identifier() + ": " + error.what(), 1);
        } catch (const quillet::OptionError& error) {
            return fail(error.messageFor(quillet::commandLineOptionOf(error.key())), 2);
        } catch (const UsageError& error) {
            return fail(error.what(), 2);
        } catch (const std::exception& error) {
            return fail(error.what(), 1);
        }
    }
    std::cout.rdbuf(terminal);
    return status;
}
