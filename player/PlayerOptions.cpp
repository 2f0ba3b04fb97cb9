#include "player/PlayerOptions.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "engine/Log.h"
#include "engine/base/Errors.h"
#include "engine/http/HttpClient.h"
#include "launcher/Consts.h"
#include "scene/test.h"
#include "sdk/core/AndroidBridge.h"

#ifndef QUILL_RESOURCE_HOST_DEFAULT
#define QUILL_RESOURCE_HOST_DEFAULT "res.quillmoor.invalid"
#endif

namespace {

namespace fs = std::filesystem;

// The engine player's Java class in the installed package.
constexpr const char* kPlayerJavaClass = "com.quillmoor.engine.PlayerActivity";
constexpr long long kMaxFrameRate = 1000;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A per-user folder of the XDG base directories, with a fallback below $HOME, or below the
// temporary folder when there is no home either.
std::string userFolder(const char* variable, const char* belowHome) {
    fs::path base = env(variable);
    if (base.empty()) {
        std::string home = env("HOME");
        if (home.empty()) {
            home = env("TMPDIR");
        }
        base = fs::path(home.empty() ? "/tmp" : home) / belowHome;
    }
    return (base / "quillmoor").string();
}

// The proxy variable libcurl follows for an https address, in its order.
std::string curlProxyNote() {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        if (const std::string value = env(name); !value.empty()) {
            return std::string(name) + "=" + value;
        }
    }
    return "";
}

// A whole number from 1 to `max`.
std::optional<long long> positiveNumber(const std::string& text, long long max) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 18) {
        return std::nullopt;
    }
    const long long n = std::stoll(text);
    if (n < 1 || n > max) {
        return std::nullopt;
    }
    return n;
}

// A DNS name (letters, digits and inner hyphens in dot-separated labels) or an IPv4 address.
bool hostName(const std::string& name) {
    if (name.empty() || name.size() > 253) {
        return false;
    }
    bool numeric = true;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t dot = std::min(name.find('.', start), name.size());
        const std::string label = name.substr(start, dot - start);
        const bool ok = !label.empty() && label.size() <= 63 && label.front() != '-' &&
                        label.back() != '-' &&
                        label.find_first_not_of(
                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                            "0123456789-") == std::string::npos;
        if (!ok) {
            return false;
        }
        numeric = numeric && label.find_first_not_of("0123456789") == std::string::npos;
        start = dot + 1;
    }
    in_addr v4{};
    return !numeric || inet_pton(AF_INET, name.c_str(), &v4) == 1;
}

// Why `text` is not host[:port] (a host name, an IPv4 address or a bracketed IPv6 address, and
// a port from 1 to 65535); nullopt when it is.
std::optional<std::string> hostProblem(const std::string& text) {
    std::string host = text;
    std::optional<std::string> port;
    if (text.starts_with("[")) {
        const std::size_t close = text.find(']');
        in6_addr v6{};
        if (close == std::string::npos ||
            inet_pton(AF_INET6, text.substr(1, close - 1).c_str(), &v6) != 1) {
            return "not host[:port]: no IPv6 address between [ and ]";
        }
        const std::string rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            return "not host[:port]: only a port may follow ]";
        }
        if (!rest.empty()) {
            port = rest.substr(1);
        }
    } else {
        const std::size_t colon = text.find(':');
        if (colon != std::string::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
        }
        if (port && port->find(':') != std::string::npos) {
            return "not host[:port]: an IPv6 address goes between [ and ]";
        }
        if (!hostName(host)) {
            return "not host[:port]: not a host name or address";
        }
    }
    if (port && !positiveNumber(*port, 65535)) {
        return "not host[:port]: the port must be a number from 1 to 65535";
    }
    return std::nullopt;
}

// Why `path` is not a CA file the client can add; nullopt when it is.
std::optional<std::string> caFileProblem(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        return "no such file";
    }
    if (fs::is_directory(status)) {
        return "a folder, not a CA file";
    }
    if (!fs::is_regular_file(status)) {
        return "not a regular file";
    }
    if (fs::file_size(path, ec) == 0) {
        return "an empty file, not a CA file";
    }
    if (!std::ifstream(path)) {
        return "cannot be read";
    }
    try {
        engine::HttpClient::readCaFile(path);
    } catch (const engine::IoError&) {
        return "holds no PEM certificate";
    }
    return std::nullopt;
}

}  // namespace

const char* PlayerOptions::usage() {
    return "usage: quill-player [OPTION]...\n"
           "Brings the game's code modules and asset catalog up to date from the resource host,\n"
           "loads them, starts the start scene and runs frames.\n"
           "\n"
           "  --data-dir DIR           persistent data folder (QUILL_DATA_DIR; default\n"
           "                           $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor)\n"
           "  --cache-dir DIR          temporary cache folder (QUILL_CACHE_DIR; default\n"
           "                           $XDG_CACHE_HOME/quillmoor, else ~/.cache/quillmoor)\n"
           "                           (without HOME both go below $TMPDIR, else /tmp)\n"
           "  --resource-host HOST[:PORT]\n"
           "                           the resource host (QUILL_RESOURCE_HOST; built in:\n"
           "                           " QUILL_RESOURCE_HOST_DEFAULT
           ")\n"
           "  --ca-file FILE           trusts every certificate of this PEM file beside the\n"
           "                           system's (QUILL_CA_FILE)\n"
           "  --channel NAME           the channel the SDK stand-in answers (QUILL_CHANNEL)\n"
           "  --android-id ID          the Android ID it answers (QUILL_ANDROID_ID)\n"
           "  --version-name NAME      the version name it answers (QUILL_VERSION_NAME)\n"
           "  --until-started          ends once the start scene is active\n"
           "  --max-frames N           ends after N frames\n"
           "  --frame-rate N           frames per second when nothing is in flight (1 to 1000,\n"
           "                           default 60)\n"
           "  --help                   prints this and exits\n"
           "  --version                prints the version and exits\n"
           "\n"
           "An option on the command line wins over its environment variable. Also read:\n"
           "  QUILL_LOG_QUIET          set, but not to \"\" or \"0\": no log on stderr\n"
           "  QUILL_TEST_REQUEST_URL   the address of the scenes' developer request check\n"
           "  https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY, no_proxy\n"
           "                           the proxy for the resource host, as libcurl reads them\n"
           "\n"
           "Exit status: 0 the start scene is active (at --until-started, or at the frame limit\n"
           "after it), 1 the start-up failed, 2 the frame limit came before the start scene,\n"
           "64 a usage error, 130 and 143 ended by SIGINT and SIGTERM.\n";
}

std::string PlayerOptions::versionText() {
    return std::string("quill-player ") + Consts::BuildVer + " (resources " + Consts::ResourceVer +
           ", " + Consts::Platform + ")\n";
}

std::optional<std::string> PlayerOptions::parse(int argc, char** argv, PlayerOptions& o) {
    struct Valued {
        const char* option;
        const char* variable;
        std::string* value;
    };
    const std::vector<Valued> valued = {
        {"--data-dir", "QUILL_DATA_DIR", &o.dataDir},
        {"--cache-dir", "QUILL_CACHE_DIR", &o.cacheDir},
        {"--resource-host", "QUILL_RESOURCE_HOST", &o.resourceHost},
        {"--ca-file", "QUILL_CA_FILE", &o.caFile},
        {"--channel", "QUILL_CHANNEL", &o.channel},
        {"--android-id", "QUILL_ANDROID_ID", &o.androidId},
        {"--version-name", "QUILL_VERSION_NAME", &o.versionName},
    };
    for (const Valued& v : valued) {
        *v.value = env(v.variable);
    }
    o.testRequestUrl = env("QUILL_TEST_REQUEST_URL");
    o.proxyNote = curlProxyNote();
    const std::string quiet = env("QUILL_LOG_QUIET");
    o.quietLog = !quiet.empty() && quiet != "0";

    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? o.help : o.version) = true;
            return std::nullopt;
        }
        if (arg == "--until-started") {
            o.untilStarted = true;
            continue;
        }
        const bool frames = arg == "--max-frames" || arg == "--frame-rate";
        const auto it = std::find_if(valued.begin(), valued.end(),
                                     [&](const Valued& v) { return arg == v.option; });
        if (!frames && it == valued.end()) {
            return "unknown option " + arg;
        }
        if (i + 1 >= argc) {
            return arg + " needs a value";
        }
        const std::string value = argv[++i];
        if (arg == "--max-frames") {
            o.maxFrames = positiveNumber(value, 1'000'000'000'000LL);
            if (!o.maxFrames) {
                return "--max-frames " + value + ": not a positive number";
            }
        } else if (arg == "--frame-rate") {
            const auto rate = positiveNumber(value, kMaxFrameRate);
            if (!rate) {
                return "--frame-rate " + value + ": not a number from 1 to 1000";
            }
            o.frameRate = static_cast<int>(*rate);
        } else {
            *it->value = value;
            given.insert(arg);
        }
    }

    // Named as the user gave them: the option, or the variable it came from.
    const auto source = [&](const char* option, const char* variable) {
        return std::string(given.count(option) != 0 ? option : variable);
    };
    if (given.count("--resource-host") != 0 || !o.resourceHost.empty()) {
        if (auto problem = hostProblem(o.resourceHost)) {
            return source("--resource-host", "QUILL_RESOURCE_HOST") + " " + o.resourceHost + ": " +
                   *problem;
        }
    }
    if (given.count("--ca-file") != 0 || !o.caFile.empty()) {
        if (auto problem = caFileProblem(o.caFile)) {
            return source("--ca-file", "QUILL_CA_FILE") + " " + o.caFile + ": " + *problem;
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
        Consts::SetResourceHost(resourceHost);  // checked by parse
    }
    if (!testRequestUrl.empty()) {
        test::testAddress() = testRequestUrl;
    }
}
