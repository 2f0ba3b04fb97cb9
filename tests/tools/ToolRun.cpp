/*
 * Forks a child that writes its output and errors to files in a temporary folder, and reads them
 * back once the child has ended, so that no full pipe can stall it.
 */
#include "tests/tools/ToolRun.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/TestEnv.h"

namespace quilltest {

ToolRun::ToolRun(const std::string& program, const std::vector<std::string>& args) {
    const TempDir dir;
    const std::string outFile = (dir.path() / "out").string();
    const std::string errFile = (dir.path() / "err").string();
    // The pointers borrow from `program` and `args`, which outlive the call; execv does not write
    // through them.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::dup2(::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        ::dup2(::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        // Without these capabilities root honours file permissions; for anyone else dropping
        // them fails harmlessly.
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // A program that could not be executed shows as 127, one killed by a signal as -1.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    out = readText(outFile);
    err = readText(errFile);
}

std::string ToolRun::firstErrorLine() const {
    // Without a line end find gives npos, and substr returns the whole text.
    return err.substr(0, err.find('\n'));
}

}  // namespace quilltest
