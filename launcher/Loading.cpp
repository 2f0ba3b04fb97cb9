#include "launcher/Loading.h"

#include <filesystem>

#include "engine/AssetSystem.h"
#include "engine/Errors.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Preferences.h"
#include "launcher/Consts.h"
#include "launcher/GameDllConfig.h"
#include "launcher/HotAssembly_Load.h"
#include "launcher/HotUpdateConfig.h"
#include "launcher/RefDefines.h"
#include "launcher/TextUtil.h"
#include "net/Gzip.h"
#include "net/MappedFile.h"
#include "net/Md5.h"
#include "net/Utility.h"
#include "net/WebExtentions.h"
#include "sdk/core/CoreManager.h"

namespace {

using Log = engine::Log;

Kv::CoreManager& core() {
    // A manager that is gone raises a missing-object error, which ends the step that asked.
    return *Kv::Extend::MonoSingleton<Kv::CoreManager, Kv::CoreBase>::Instance();
}

// A manifest file name must name a file directly inside the local folder.
bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// One left-to-right pass: what the removal joins up is not an occurrence of the URL's own.
std::string withoutHttps(std::string url) {
    for (auto at = url.find("https"); at != std::string::npos; at = url.find("https", at)) {
        url.erase(at, 5);
    }
    return url;
}

}  // namespace

std::unique_ptr<RefDefines> Loading::refDef = std::make_unique<RefDefines>();

std::string Loading::startSceneAddress() {
    return "Assets/_Quill/Scenes/StartSceneNew" +
           std::string(engine::AssetSystem::sceneFileExtension);
}

void Loading::raise(int code, const std::string& text) {
    LoadingInvoke.invoke(code, text);
}

void Loading::start() {
    userAID = core().GetAndroidId();
    Log::error("UserAID:" + userAID);
    StartGame();
}

void Loading::StartGame() {
    if (isStarting) {
        return;
    }
    isStarting = true;
    startTask(startGame());
}

engine::Task Loading::startGame() {
    raise(0, "");
    Log::error("version:" + core().GetVerName());
    co_await GetWebText(Consts::ResUrlRoot() + "/debug_users.txt",
                        [this](const auto& text) { onDebugUsers(text); });
    co_await GetWebText(Consts::ResUrlRoot() + "/debug_version.txt",
                        [this](const auto& text) { onDebugVersion(text); });
    const std::string channel = core().GetChannel();
    co_await GetWebText(Consts::ResUrlRoot() + "/1.0/update_config_" + channel + ".json",
                        [this](const auto& text) { onUpdateConfig(text); });
    startTask(startLoading());
}

void Loading::onDebugUsers(const std::optional<std::string>& text) {
    if (listNames(text, userAID)) {
        isDebug = true;
    }
}

void Loading::onDebugVersion(const std::optional<std::string>& text) {
    const std::string version = core().GetVerName();
    if (listNames(text, version)) {
        isDebug = true;
    }
}

void Loading::onUpdateConfig(const std::optional<std::string>& text) {
    Log::error(text.value_or(""));
    std::optional<HotUpdateConfig> read;
    if (!isBlank(text)) {
        read = engine::JsonRecord::read<HotUpdateConfig>(*text);
    }
    HotUpdateConfig config = read.value_or(HotUpdateConfig{});
    config.Reject();
    if (config.isDebug) {
        isDebug = true;
    }
    Consts::UpdateConfigJson() = text;
    Consts::ResUrlBase() = isDebug ? *config.debug_path : *config.release_path;
    Consts::IsConfigForChanel() = config.config_chanel;
}

engine::Task Loading::startLoading() {
    raise(1, "");
    co_await updateCatalog();
    raise(2, "");
    bool complete = false;
    co_await updateDlls(&complete);
    if (!complete) {
        co_return;
    }
    HotAssembly_Load::Load(dlls, aots);
    raise(4, "");
    startLoadScene();
}

void Loading::startLoadScene() {
    // The handle is dropped: the asset system reports a failed load on its own.
    engine::AssetSystem::current().loadSceneAsync(startSceneAddress(),
                                                  engine::SceneLoadMode::Single, true, 100);
}

engine::Task Loading::updateCatalog() {
    const std::string data = engine::Paths::persistentDataPath();
    // The folder the asset system reads its catalog from.
    const std::string catalogFolder = engine::AssetSystem::catalogFolder();
    const std::string catalogFile = catalogFolder + "/catalog.json";
    const std::string archive = data + "/down/catalog.zip";
    Log::error("============= " + catalogFile +
               " exist:" + (std::filesystem::exists(catalogFile) ? "True" : "False"));
    std::string localHash = engine::Preferences::current().getString("LocalCatalogHash", "");
    std::optional<std::string> serverHash;
    std::string url = Consts::ResUrlBase() + "/catalog_hash.txt";
    Log::error("============= download " + withoutHttps(url));
    co_await GetWebText(url, [&serverHash](const auto& text) { serverHash = text; });
    Log::error("============= download finished " + url);
    const auto hashLine = [&] {
        Log::error("============= serverCatalogHash:" + serverHash.value_or("") +
                   ", localCatalogHash:" + localHash);
    };
    hashLine();
    if (!serverHash || serverHash->empty() || *serverHash == localHash) {
        co_return;
    }
    url = Consts::ResUrlBase() + "/catalog.zip";
    Log::error("============= download " + url);
    co_await GetWebTextFile(url, archive);
    Log::error("============= download finished " + url);
    if (!std::filesystem::exists(archive)) {
        Log::error("============= download FAIL " + url);
        co_return;
    }
    if (Utility::UnZipFileToFiles(archive, catalogFolder)) {
        localHash = Utility::GetFileHash(archive);
        engine::Preferences::current().setString("LocalCatalogHash", localHash);
    }
    hashLine();
}

engine::Task Loading::updateDlls(bool* complete) {
    *complete = false;
    GameDllConfig manifest;
    co_await GetWebText(Consts::ResUrlBase() + "/HotUpdate/hot_files.json",
                        [&manifest](const std::optional<std::string>& text) {
                            if (isBlank(text)) {
                                return;
                            }
                            if (auto read = engine::JsonRecord::read<GameDllConfig>(*text)) {
                                manifest = std::move(*read);
                            }
                        });
    dllIndex_ = 1;
    dllCount_ = static_cast<int>(manifest.dlls.size());
    bool ok = true;
    for (const HotFileInfo& entry : manifest.dlls) {
        co_await updateEntry(entry, "/HotUpdate/Codes/", manifest.zip, true, dlls, &ok);
        if (!ok) {
            co_return;
        }
    }
    for (const HotFileInfo& entry : manifest.aots) {
        co_await updateEntry(entry, "/HotUpdate/AOTs/", manifest.zip, false, aots, &ok);
        if (!ok) {
            co_return;
        }
    }
    *complete = true;
}

engine::Task Loading::updateEntry(const HotFileInfo& entry, const char* folder, bool zip,
                                  bool isCode, OrderedByteMap& into, bool* ok) {
    if (!plainFileName(entry.file)) {
        Log::error("============= Refused manifest entry, not a plain file name: \"" + entry.file +
                   "\"");
        *ok = false;
        co_return;
    }
    const std::string local = engine::Paths::persistentDataPath() + "/HotUpdate/" + entry.file;
    // One open and one mapping of the stored file serve its digest and then its bytes.
    std::optional<net::MappedFile> stored = net::MappedFile::open(local);
    std::string localHash = stored ? net::Md5::of(*stored) : "";
    if (entry.hash != localHash) {
        Log::error("============= Need Update " + entry.file);
        stored.reset();
        co_await GetWebFile(Consts::ResUrlBase() + folder + entry.file, local);
        if (isCode) {
            raise(3, std::to_string(dllIndex_) + "/" + std::to_string(dllCount_));
            ++dllIndex_;
        }
        stored = net::MappedFile::open(local);
        localHash = stored ? net::Md5::of(*stored) : "";
    } else {
        Log::error("============= Need NOT Update " + entry.file);
    }
    if (!std::filesystem::exists(local) || localHash != entry.hash) {
        Log::error("============= Hash mismatch, update failed: " + entry.file + " expected " +
                   entry.hash + " found " + localHash);
        *ok = false;
        co_return;
    }
    if (!stored) {
        throw engine::IoError("cannot read " + local);  // something other than a file is there
    }
    if (zip) {
        into.set(entry.file, net::Gzip::decompressToMemoryFile(*stored));
    } else {
        into.set(entry.file, stored->bytes());
    }
}

// The one-shot task owns its callback. When that task ends, called back or not, the callback
// and its share of the token go with it, so a wait that sees the token gone ends: no wait
// outlives the request it waits for.
engine::Task Loading::awaitFetch(std::function<void(std::function<void()> done)> start) {
    bool waiting = true;
    auto token = std::make_shared<char>(0);
    std::weak_ptr<char> fetchAlive = token;
    start([&waiting, token] { waiting = false; });
    token.reset();
    co_await engine::waitWhileTrue([&] { return waiting && !fetchAlive.expired(); });
}

engine::Task Loading::GetWebText(std::string path, TextCallback cb) {
    bool handedOver = false;  // cb has had its text, even if it then failed
    co_await awaitFetch([&](std::function<void()> done) {
        WebExtentions::GetWebText(self(), path, true,
                                  [cb, done, &handedOver](std::optional<std::string> text) {
                                      handedOver = true;
                                      if (cb) {
                                          cb(text);
                                      }
                                      done();
                                  });
    });
    if (!handedOver && cb) {
        cb(std::nullopt);
    }
}

engine::Task Loading::GetWebFile(std::string path, std::string savePath) {
    co_await awaitFetch([&](std::function<void()> done) {
        WebExtentions::SaveWebFile(self(), path, true, savePath, [done](bool) { done(); });
    });
}

engine::Task Loading::GetWebTextFile(std::string path, std::string savePath) {
    co_await awaitFetch([&](std::function<void()> done) {
        // The text is not used, so it is neither read back nor decoded.
        WebExtentions::SaveWebFile(self(), path, true, savePath, [done](bool) { done(); });
    });
}

engine::Ref<engine::Component> Loading::self() {
    return engine::Ref<engine::Component>(this);
}
