/*
 * Starts a program with fork and execve, and gathers its stdout and stderr from one pipe into a
 * growing string. Waiting for a text and waiting for the end both loop over one poll-and-read step
 * against a fixed deadline. Finishing reaps the child, after which its pid may belong to another
 * process, so signals and CPU time are for use before that.
 */
#include "tests/player/PlayerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <stdexcept>

extern char** environ;

namespace quilltest {
namespace {

// Compares only the part before the '=': "QUILL_DATA_DIR=/x" is held back, "PATH=/bin" goes
// through.
bool inherited(const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                              "no_proxy", "NO_PROXY"}) {
        if (name == proxy) {
            return false;
        }
    }
    return name.rfind("QUILL_", 0) != 0;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) {
        out.push_back(t.data());
    }
    // execve finds the end of each list by this null. The pointers lead into `texts`, which must
    // outlive them unchanged.
    out.push_back(nullptr);
    return out;
}

}  // namespace

PlayerProcess::PlayerProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) {
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (inherited(*e)) {
            env.emplace_back(*e);
        }
    }
    // An added QUILL_ or listed proxy variable is the only one of its name, since the loop above
    // dropped the inherited one.
    env.insert(env.end(), environment.begin(), environment.end());
    // Made before the fork: between fork and exec the child only calls what is safe there.
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    int fds[2];
    // Close-on-exec shuts both pipe ends in the started program; the copies dup2 makes do not
    // carry the flag, so its stdout and stderr stay open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only if execve failed. _exit skips the exit handlers and stream buffers copied
        // from the parent, and finish() then returns 127.
        _exit(127);
    }
    // While the parent held a write end, the pipe would never report its end and finish() would
    // run to its timeout.
    close(fds[1]);
    out_ = fds[0];
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
}

PlayerProcess::~PlayerProcess() {
    // A reaped pid can be reused, so it must not be signalled again.
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(out_);
}

bool PlayerProcess::readSome(std::chrono::milliseconds timeout) {
    pollfd p{out_, POLLIN, 0};
    // A timeout or an interrupted poll counts as still open; the callers check their own deadline.
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool PlayerProcess::waitFor(const std::string& text, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Searches the whole output so far, so a text split over two reads is found, and one read
    // earlier matches at once.
    while (output_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readSome(left)) {
            return output_.find(text) != std::string::npos;
        }
    }
    return true;
}

int PlayerProcess::finish(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid_, SIGKILL);
            break;
        }
        open = readSome(left);
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    // An exit with 143 gives 143, while death by SIGTERM gives -15.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void PlayerProcess::signal(int signal) const {
    kill(pid_, signal);
}

std::string PlayerProcess::lastLine() const {
    std::string text = output_;
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    // With no newline left, npos + 1 wraps to 0 and the whole text is returned; "a\nb\n\n" gives
    // "b".
    return text.substr(text.rfind('\n') + 1);
}

std::chrono::microseconds PlayerProcess::cpuTime() const {
    clockid_t clock{};
    timespec t{};
    if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &t) != 0) {
        throw std::runtime_error("cannot read the child's CPU time");
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

}  // namespace quilltest
