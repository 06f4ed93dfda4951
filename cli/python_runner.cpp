#include "cli/python_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace quillet::cli {
namespace {

namespace fs = std::filesystem;

// The folder holding the package `quillet`, found from this program's own
// place: QUILLET_PYTHON_FROM_BUILD for the build tree, QUILLET_PYTHON_FROM_BIN
// for an installed tree (both relative to the program's folder).
fs::path packageFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    for (const char* relative : {QUILLET_PYTHON_FROM_BUILD, QUILLET_PYTHON_FROM_BIN}) {
        const fs::path folder = program.parent_path() / relative;
        if (fs::exists(folder / "quillet" / "__init__.py", error)) return fs::weakly_canonical(folder, error);
    }
    return {};
}

}  // namespace

int runPythonPart(const std::vector<std::string>& args) {
    const fs::path folder = packageFolder();
    if (!folder.empty()) {
        const char* existing = std::getenv("PYTHONPATH");
        std::string path = folder.string();
        if (existing != nullptr && *existing != '\0') path += std::string(":") + existing;
        setenv("PYTHONPATH", path.c_str(), 1);
    }
    std::vector<std::string> words{QUILLET_PYTHON_INTERPRETER, "-m", "quillet"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::cerr << "quillet: cannot run " << QUILLET_PYTHON_INTERPRETER << ": " << std::strerror(errno) << "\n";
    return 1;
}

int runPythonPartAndWait(const std::vector<std::string>& args) {
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = fork();
    if (child < 0) {
        std::cerr << "quillet: cannot run " << QUILLET_PYTHON_INTERPRETER << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    if (child == 0) _exit(runPythonPart(args));
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace quillet::cli
