// Subcommands written in Python (`batch`) run as `python3 -m quillet ...`
// with the package that belongs to this program: the build tree's beside a
// built tool, the installed one beside an installed tool.
#pragma once

#include <string>
#include <vector>

namespace quillet::cli {

// Replaces this process by the interpreter running `python3 -m quillet
// ARGS...`; returns only when that fails, with exit status 1 and a message.
int runPythonPart(const std::vector<std::string>& args);

// Runs `python3 -m quillet ARGS...` as a child process and waits for it;
// returns its exit status (1 when it could not be run or was killed).
int runPythonPartAndWait(const std::vector<std::string>& args);

}  // namespace quillet::cli
