#pragma once

#include <string>

#include "engine/Folders.h"
#include "engine/HostSdkSettings.h"

namespace engine {

// What the host hands the player at start. The engine reads no environment: everything it would
// otherwise look up comes in here, so each player sees only what it was given.
struct PlayerSettings {
    Folders folders;
    // One more CA file (PEM) that HTTPS peers may chain to, beside the system's; "" for none.
    std::string trustedCaFile;
    // The stderr log sink; the log-message handlers hear every message either way.
    bool logToStderr = true;
    // The host's Java class whose static field "currentActivity" holds the current activity.
    std::string playerJavaClass;
    // What the desktop stand-in answers when no Java backend is installed.
    HostSdkSettings sdkStandIn;
};

}  // namespace engine
