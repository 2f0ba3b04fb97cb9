#include "player/PlayerOptions.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/Log.h"
#include "engine/base/Errors.h"
#include "launcher/Consts.h"
#include "scene/test.h"
#include "sdk/core/AndroidBridge.h"

namespace {
// The engine player's Java class in the installed package.
constexpr const char* kPlayerJavaClass = "com.quillmoor.engine.PlayerActivity";

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A per-user folder of the XDG base directories, with a fallback below $HOME.
std::string userFolder(const char* variable, const char* belowHome) {
    std::filesystem::path base = env(variable);
    if (base.empty()) {
        const std::string home = env("HOME");
        base = std::filesystem::path(home.empty() ? "/tmp" : home) / belowHome;
    }
    return (base / "quillmoor").string();
}
}  // namespace

const char* PlayerOptions::usage() {
    return "usage: quill-player [--data-dir DIR] [--cache-dir DIR] [--resource-host HOST[:PORT]]\n"
           "                    [--ca-file FILE] [--channel NAME] [--android-id ID]\n"
           "                    [--version-name NAME] [--until-started] [--max-frames N]\n";
}

std::optional<std::string> PlayerOptions::parse(int argc, char** argv, PlayerOptions& o) {
    o.dataDir = env("QUILL_DATA_DIR");
    o.cacheDir = env("QUILL_CACHE_DIR");
    o.resourceHost = env("QUILL_RESOURCE_HOST");
    o.caFile = env("QUILL_CA_FILE");
    o.channel = env("QUILL_CHANNEL");
    o.androidId = env("QUILL_ANDROID_ID");
    o.versionName = env("QUILL_VERSION_NAME");
    o.testRequestUrl = env("QUILL_TEST_REQUEST_URL");
    o.quietLog = std::getenv("QUILL_LOG_QUIET") != nullptr;
    const std::map<std::string, std::string*> valued = {
        {"--data-dir", &o.dataDir},
        {"--cache-dir", &o.cacheDir},
        {"--resource-host", &o.resourceHost},
        {"--ca-file", &o.caFile},
        {"--channel", &o.channel},
        {"--android-id", &o.androidId},
        {"--version-name", &o.versionName},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--until-started") {
            o.untilStarted = true;
        } else if (arg == "--max-frames") {
            if (i + 1 >= argc) {
                return "--max-frames needs a number";
            }
            char* end = nullptr;
            const long long n = std::strtoll(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || n <= 0) {
                return std::string("--max-frames needs a positive number, not ") + argv[i];
            }
            o.maxFrames = n;
        } else if (auto it = valued.find(arg); it != valued.end()) {
            if (i + 1 >= argc) {
                return arg + " needs a value";
            }
            *it->second = argv[++i];
        } else {
            return "unknown option " + arg;
        }
    }
    if (o.dataDir.empty()) {
        o.dataDir = userFolder("XDG_DATA_HOME", ".local/share");
    }
    if (o.cacheDir.empty()) {
        o.cacheDir = userFolder("XDG_CACHE_HOME", ".cache");
    }
    return std::nullopt;
}

engine::PlayerSettings PlayerOptions::playerSettings() const {
    engine::PlayerSettings s;
    s.folders.persistentData = dataDir;
    s.folders.temporaryCache = cacheDir;
    s.folders.readOnlyData = std::filesystem::current_path() / "data";
    s.trustedCaFile = caFile;
    s.logToStderr = !quietLog;
    s.playerJavaClass = kPlayerJavaClass;
    s.sdkStandIn.sdkClasses = {Kv::AndroidBridge::kBridgeClass};
    if (!channel.empty()) {
        s.sdkStandIn.channel = channel;
    }
    if (!androidId.empty()) {
        s.sdkStandIn.androidId = androidId;
    }
    if (!versionName.empty()) {
        s.sdkStandIn.versionName = versionName;
    }
    return s;
}

void PlayerOptions::configureGame() const {
    if (!resourceHost.empty()) {
        try {
            Consts::SetResourceHost(resourceHost);
        } catch (const engine::ArgumentError&) {
            engine::Log::error("the resource host is not a host[:port], ignored: " + resourceHost);
        }
    }
    if (!testRequestUrl.empty()) {
        test::testAddress() = testRequestUrl;
    }
}
