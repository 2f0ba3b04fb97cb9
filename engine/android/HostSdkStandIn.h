#pragma once

#include <memory>

#include "engine/HostSdkSettings.h"
#include "engine/PlayerService.h"

namespace engine {

class HostJavaRuntime;
struct PlayerSettings;

// The Android side as a desktop player sees it: a host backend in which the player's Java class
// holds a current activity, and the activity and the SDK's classes answer the identity methods
// from settings, so a desktop run has a channel, an ID and a version name. The player makes it
// when code reaches for Java and no backend is installed.
class HostSdkStandIn : public PlayerService {
public:
    using Settings = HostSdkSettings;

    explicit HostSdkStandIn(const PlayerSettings& settings);

    // The live answers; the stand-ins read them on every call, so code may change them.
    Settings& settings() { return *settings_; }
    HostJavaRuntime& runtime() { return *runtime_; }

private:
    // Shared with the stand-in methods, which may outlive this service in a handle.
    std::shared_ptr<Settings> settings_;
    std::shared_ptr<HostJavaRuntime> runtime_;
};

}  // namespace engine
