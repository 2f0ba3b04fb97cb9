#pragma once

#include <optional>
#include <string>

#include "engine/PlayerSettings.h"

// The headless player's options; those with a value (but the frame counts) also come from an
// environment variable. This is the one place that reads the environment: the layers below get
// settings built from these options.
struct PlayerOptions {
    std::string dataDir;         // --data-dir, QUILL_DATA_DIR, else $XDG_DATA_HOME/quillmoor
    std::string cacheDir;        // --cache-dir, QUILL_CACHE_DIR, else $XDG_CACHE_HOME/quillmoor
    std::string resourceHost;    // --resource-host, QUILL_RESOURCE_HOST
    std::string caFile;          // --ca-file, QUILL_CA_FILE
    std::string channel;         // --channel, QUILL_CHANNEL
    std::string androidId;       // --android-id, QUILL_ANDROID_ID
    std::string versionName;     // --version-name, QUILL_VERSION_NAME
    std::string testRequestUrl;  // QUILL_TEST_REQUEST_URL: the address of the scenes' request check
    std::string proxyNote;       // the proxy variable libcurl follows for https, as "name=value"
    bool quietLog = false;       // QUILL_LOG_QUIET set, but not to "" or "0": no log on stderr
    bool untilStarted = false;
    std::optional<long long> maxFrames;
    int frameRate = 60;  // --frame-rate: frames per second when a frame has nothing in flight
    bool help = false;
    bool version = false;

    // Reads the environment, then the command line, and checks the values (the resource host,
    // the CA file) before anything runs; a bad one gives an error text naming it. --help and
    // --version end the reading.
    static std::optional<std::string> parse(int argc, char** argv, PlayerOptions& out);
    static const char* usage();
    static std::string versionText();

    // The engine's settings: folders, trusted CA, log sink, the player's Java class and what the
    // desktop stand-in of the publisher's SDK answers.
    engine::PlayerSettings playerSettings() const;
    // Hands the launcher its resource host and the scenes' request check its address.
    void configureGame() const;
};
