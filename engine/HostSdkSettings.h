#pragma once

#include <string>
#include <vector>

namespace engine {

// What the desktop SDK stand-in (engine/android's HostSdkStandIn) answers: a value of the
// player's settings, kept apart from the stand-in so that the settings need no Java side.
struct HostSdkSettings {
    // The SDK classes whose static identity methods answer; the host names them.
    std::vector<std::string> sdkClasses;
    std::string channel = "desktop";
    std::string androidId = "0000000000000000";
    std::string versionName = "1.0.0";
};

}  // namespace engine
