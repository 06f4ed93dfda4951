// The parts of the tool written in Python (batch, the drawings of --plot) run
// as `python3 -m quillet ...` with the package that belongs to this program:
// the build tree's beside a built tool, the installed one beside an
// installed tool.
#pragma once

#include <string>
#include <vector>

namespace quillet::cli {

// Runs `python3 -m quillet ARGS...` as a child process sharing this one's
// standard streams and waits for it; returns its exit status (130 when
// Ctrl-C ended it, 1 when it could not be run or was killed otherwise).
// While it runs, Ctrl-C is the child's to handle.
int runPython(const std::vector<std::string>& args);

}  // namespace quillet::cli
