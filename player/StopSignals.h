#pragma once

#include <csignal>

// SIGINT and SIGTERM, noted for the frame loop, which ends the run as a quit at the end of the
// frame. Each handler resets itself, so a second signal ends the process at once.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received; 0 while none came.
    static int received();

private:
    struct sigaction previousInt_ = {};
    struct sigaction previousTerm_ = {};
};
