#include "player/StopSignals.h"

namespace {
volatile std::sig_atomic_t first = 0;

void note(int signal) {
    if (first == 0) {
        first = signal;
    }
}
}  // namespace

StopSignals::StopSignals() {
    struct sigaction action = {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the signal also cuts the idle wait of the frame short.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
}

int StopSignals::received() {
    return first;
}
