#include "player/PlayerOptions.h"

#include <cstdlib>
#include <map>

namespace {
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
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
    return std::nullopt;
}
