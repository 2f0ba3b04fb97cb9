#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace quilltest {

// The player program running as a child, its stdout and stderr read through one pipe. Its
// environment is this process's without the player's own variables and the proxy variables,
// plus `environment` ("NAME=value" each). A child still running at destruction is killed.
class PlayerProcess {
public:
    PlayerProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment = {});
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // Reads the output until it holds `text` (true), it ends, or `timeout` has passed.
    bool waitFor(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(90));
    // Reads the output to its end and reaps the child (killed after `timeout`); its exit
    // status, or minus the signal that ended it.
    int finish(std::chrono::seconds timeout = std::chrono::seconds(90));
    void signal(int signal) const;

    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }
    // The last line of the output that is not empty.
    std::string lastLine() const;
    // The CPU time (user and system) of the running child so far, from its CPU-time clock.
    std::chrono::microseconds cpuTime() const;

private:
    // Reads what is there within `timeout`; false once the output has ended.
    bool readSome(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    std::string output_;
};

}  // namespace quilltest
