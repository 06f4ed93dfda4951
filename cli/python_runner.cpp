/*
 * Runs the Python package of this program in a child process and turns how the child ended into an
 * exit status. packageFolder finds the package relative to the running executable; runPython then
 * forks, puts that folder on the child's PYTHONPATH and waits, with the parent ignoring Ctrl-C
 * meanwhile.
 */
#include "cli/python_runner.h"

#include <signal.h>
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
    // The first folder that holds the package wins; an empty result leaves PYTHONPATH as it is.
    for (const char* relative : {QUILLET_PYTHON_FROM_BUILD, QUILLET_PYTHON_FROM_BIN}) {
        const fs::path folder = program.parent_path() / relative;
        if (fs::exists(folder / "quillet" / "__init__.py", error)) return fs::weakly_canonical(folder, error);
    }
    return {};
}

}  // namespace

int runPython(const std::vector<std::string>& args) {
    // Text still buffered here would otherwise appear after the child's.
    std::cout.flush();
    std::cerr.flush();
    const fs::path folder = packageFolder();
    std::vector<std::string> words{QUILLET_PYTHON_INTERPRETER, "-m", "quillet"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // Ctrl-C reaches the child too, which tells it ("interrupted") and ends.
    struct sigaction ignore {}, previous {};
    // Ignored before the fork, so Ctrl-C cannot end the parent in between. The child restores the
    // old action because an ignored signal stays ignored across execv.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previous);
    const pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &previous, nullptr);
        if (!folder.empty()) {
            const char* existing = std::getenv("PYTHONPATH");
            std::string path = folder.string();
            if (existing != nullptr && *existing != '\0') path += std::string(":") + existing;
            setenv("PYTHONPATH", path.c_str(), 1);
        }
        execv(argv[0], argv.data());
        std::cerr << "quillet: cannot run " << QUILLET_PYTHON_INTERPRETER << ": " << std::strerror(errno) << "\n";
        std::cerr.flush();
        // _exit leaves out the exit handlers and stream buffers copied from the parent.
        _exit(1);
    }
    int status = 0;
    bool waited = child > 0;
    if (!waited) std::cerr << "quillet: cannot run " << QUILLET_PYTHON_INTERPRETER << ": " << std::strerror(errno) << "\n";
    while (waited && waitpid(child, &status, 0) < 0)
        if (errno != EINTR) waited = false;
    sigaction(SIGINT, &previous, nullptr);
    if (!waited) return 1;
    // 130 is the shell's 128 plus signal number 2.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) return 130;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace quillet::cli
