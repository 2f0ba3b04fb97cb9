#pragma once

#include <optional>
#include <string>

#include "engine/PlayerSettings.h"

// The headless player's options; each also comes from an environment variable. This is the one
// place that reads the environment: the layers below get settings built from these options.
struct PlayerOptions {
    std::string dataDir;         // --data-dir, QUILL_DATA_DIR, else $XDG_DATA_HOME/quillmoor
    std::string cacheDir;        // --cache-dir, QUILL_CACHE_DIR, else $XDG_CACHE_HOME/quillmoor
    std::string resourceHost;    // --resource-host, QUILL_RESOURCE_HOST
    std::string caFile;          // --ca-file, QUILL_CA_FILE
    std::string channel;         // --channel, QUILL_CHANNEL
    std::string androidId;       // --android-id, QUILL_ANDROID_ID
    std::string versionName;     // --version-name, QUILL_VERSION_NAME
    std::string testRequestUrl;  // QUILL_TEST_REQUEST_URL: the address of the scenes' request check
    bool quietLog = false;       // QUILL_LOG_QUIET set: no log on stderr
    bool untilStarted = false;
    std::optional<long long> maxFrames;

    // Reads the environment, then the command line; a bad command line gives an error text.
    static std::optional<std::string> parse(int argc, char** argv, PlayerOptions& out);
    static const char* usage();

    // The engine's settings: folders, trusted CA, log sink, the player's Java class and what the
    // desktop stand-in of the publisher's SDK answers.
    engine::PlayerSettings playerSettings() const;
    // Hands the launcher its resource host and the scenes' request check its address; a resource
    // host that is not a plain host[:port] is logged and the built-in one kept.
    void configureGame() const;
};
