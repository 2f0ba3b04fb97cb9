#include "tests/launcher/LauncherFixture.h"

#include <fstream>
#include <iterator>
#include <ostream>

#include "engine/AssetSystem.h"
#include "engine/FileBytes.h"
#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "engine/base/Errors.h"
#include "launcher/Consts.h"
#include "sdk/core/AndroidBridge.h"
#include "sdk/core/CoreManager.h"

namespace launchertest {

quilltest::TestHttpsServer& resourceHost() {
    static quilltest::TestHttpsServer server;
    return server;
}

void PrintTo(const Progress& p, std::ostream* os) {
    *os << "{" << p.code << ", \"" << p.text << "\"}";
}

Bytes readBytes(const std::filesystem::path& path) {
    return engine::readFileBytes(path.string());
}

std::string readText(const std::filesystem::path& path) {
    const Bytes bytes = readBytes(path);
    return {bytes.begin(), bytes.end()};
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    quilltest::writeText(path, text);
}

ResourceHostPublisher::File moduleFile(const std::string& name, const char* builtPath) {
    return {name, readBytes(builtPath)};
}

LauncherTest::LauncherTest()
    : server(resourceHost()),
      host(documentRoot.path()),
      handler_(
          engine::Delegate<void(int, const std::string&)>::bind<&LauncherTest::onProgress>(this)) {
    server.clearRoutes();
    server.clearRequests();
    server.serveFolder(documentRoot.path());
    quilltest::trustTestServer(server);
    Consts::SetResourceHost("127.0.0.1:" + std::to_string(server.port()));
    Kv::CoreManager::resetForTests();
    forgetAndroidBridge();
    Loading::LoadingInvoke.add(handler_);
}

LauncherTest::~LauncherTest() {
    Loading::LoadingInvoke.remove(handler_);
    forgetAndroidBridge();
}

void LauncherTest::forgetAndroidBridge() {
    // The bridge outlives a player and holds its Java side; each test's player brings its own.
    try {
        Kv::AndroidBridge::Instance()->Dispose();
    } catch (const engine::Error&) {
    }
}

void LauncherTest::startLauncher() {
    openLauncher();
    const bool stopped = quilltest::stepUntilNet(
        *player, [&] { return !loading || (loading->isStarting && !loading->hasRunningTasks()); });
    EXPECT_TRUE(stopped) << "the start-up neither stopped nor replaced its scene";
    if (loading && !mapsSeen) {
        takeMaps();
    }
    // A requested scene loads at the start of the next frame.
    player.frames(2);
}

void LauncherTest::openLauncher() {
    // What a fresh process would hold.
    Consts::ResUrlBase() = Consts::ResUrlRoot() + "/1.0/4";
    Consts::UpdateConfigJson().reset();
    Consts::IsConfigForChanel() = false;
    progress.clear();
    dlls.clear();
    aots.clear();
    mapsSeen = false;
    debugAtLoading = false;
    baseAtLoading.clear();
    logAtCode_.assign(5, log.lines().size());
    server.clearRequests();

    player->scenes().loadScene("Launcher", [&] {
        loading = player->scenes().createObject("Loading")->addComponent<Loading>();
    });
}

void LauncherTest::onProgress(int code, const std::string& text) {
    progress.push_back({code, text});
    if (code >= 0 && code < 5) {
        for (int c = code; c < 5; ++c) {
            logAtCode_[c] = log.lines().size();
        }
    }
    if (code == 1 && loading) {
        debugAtLoading = loading->isDebug;
        baseAtLoading = Consts::ResUrlBase();
    }
    if (code == 4 && loading) {
        takeMaps();
    }
    if (onCode) {
        onCode(code, text);
    }
}

void LauncherTest::takeMaps() {
    const auto copy = [](const OrderedByteMap& map) {
        Entries out;
        for (const auto& [name, bytes] : map) {
            out.emplace_back(name, Bytes(bytes.bytes().begin(), bytes.bytes().end()));
        }
        return out;
    };
    dlls = copy(loading->dlls);
    aots = copy(loading->aots);
    mapsSeen = true;
}

std::string LauncherTest::rootUrl(const std::string& rest) const {
    return server.url(rootPath(rest));
}

std::string LauncherTest::rootPath(const std::string& rest) {
    return "/Quillmoor/Android" + rest;
}

std::filesystem::path LauncherTest::data() const {
    return player.root().path() / "data";
}

std::vector<std::string> LauncherTest::requestPaths() const {
    std::vector<std::string> paths;
    for (const auto& r : server.requests()) {
        paths.push_back(r.path);
    }
    return paths;
}

std::vector<std::string> LauncherTest::linesBetween(int fromCode, int toCode) const {
    std::vector<std::string> out;
    const auto& lines = log.lines();
    const std::size_t end = toCode < 5 && raised(toCode) ? logAtCode_[toCode] : lines.size();
    for (std::size_t i = logAtCode_[fromCode]; i < end && i < lines.size(); ++i) {
        if (lines[i].level == engine::LogLevel::Error) {
            out.push_back(lines[i].text);
        }
    }
    return out;
}

bool LauncherTest::startSceneRequested() const {
    const auto& last = engine::AssetSystem::current().lastSceneRequest();
    return last.valid() && last.address() == Loading::startSceneAddress();
}

bool LauncherTest::raised(int code) const {
    for (const auto& p : progress) {
        if (p.code == code) {
            return true;
        }
    }
    return false;
}

}  // namespace launchertest
