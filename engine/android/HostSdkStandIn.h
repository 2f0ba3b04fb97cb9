#pragma once

#include <string>

namespace engine {

class HostJavaRuntime;

// The publisher SDK as the desktop player sees it: the SDK's bridge class and the player's
// activity answer the identity methods from settings, so a desktop run has a channel, an ID and a
// version name. Settings start from QUILL_CHANNEL, QUILL_ANDROID_ID and QUILL_VERSION_NAME.
class HostSdkStandIn {
public:
    struct Settings {
        std::string channel;
        std::string androidId;
        std::string versionName;
    };

    static constexpr const char* kBridgeClass = "com.norvant.game.AndroidBridge";

    // The live settings; the stand-ins read them on every call, so code may change them.
    static Settings& settings();
    static Settings fromEnvironment();

    // Registers the SDK's bridge class and the player class with its current activity.
    static void install(HostJavaRuntime& runtime);
};

}  // namespace engine
