#pragma once

#include <optional>
#include <string>

// The headless player's options; each also comes from an environment variable.
struct PlayerOptions {
    std::string dataDir;       // --data-dir, QUILL_DATA_DIR
    std::string cacheDir;      // --cache-dir, QUILL_CACHE_DIR
    std::string resourceHost;  // --resource-host, QUILL_RESOURCE_HOST
    std::string caFile;        // --ca-file, QUILL_CA_FILE
    std::string channel;       // --channel, QUILL_CHANNEL
    std::string androidId;     // --android-id, QUILL_ANDROID_ID
    std::string versionName;   // --version-name, QUILL_VERSION_NAME
    bool untilStarted = false;
    std::optional<long long> maxFrames;

    // Reads the environment, then the command line; a bad command line gives an error text.
    static std::optional<std::string> parse(int argc, char** argv, PlayerOptions& out);
    static const char* usage();
};
