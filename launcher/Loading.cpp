#include "launcher/Loading.h"

#include <cstdio>
#include <filesystem>

#include "engine/AssetSystem.h"
#include "engine/Callback.h"
#include "engine/GameCode.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Preferences.h"
#include "engine/base/Errors.h"
#include "engine/io/MappedFile.h"
#include "launcher/Consts.h"
#include "launcher/GameDllConfig.h"
#include "launcher/HotAssembly_Load.h"
#include "launcher/HotUpdateConfig.h"
#include "launcher/RefDefines.h"
#include "launcher/StoredFiles.h"
#include "launcher/TextUtil.h"
#include "net/Gzip.h"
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

// U+0000 to U+001F, U+007F and, in UTF-8, U+0080 to U+009F: the byte (pair) at `at`.
std::size_t controlCharacterAt(const std::string& text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F) {
        return 1;
    }
    const bool c1 = c == 0xC2 && at + 1 < text.size() &&
                    static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[at + 1]) <= 0x9F;
    return c1 ? 2 : 0;
}

// A manifest file name must name a file directly inside the local folder. A control character
// would be cut or reinterpreted on its way into a URL or a path (a NUL ends both).
bool plainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (controlCharacterAt(name, i) != 0) {
            return false;
        }
    }
    return true;
}

// The name for a log line: each control character shown as its code, so that none reaches the
// log as it stands.
std::string shownName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = controlCharacterAt(name, i);
        if (n == 0) {
            out += name[i++];
            continue;
        }
        const unsigned code =
            n == 1 ? static_cast<unsigned char>(name[i]) : static_cast<unsigned char>(name[i + 1]);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X", code);
        out += escaped;
        i += n;
    }
    return out;
}

// One left-to-right pass: what the removal joins up is not an occurrence of the URL's own.
std::string withoutHttps(std::string url) {
    for (auto at = url.find("https"); at != std::string::npos; at = url.find("https", at)) {
        url.erase(at, 5);
    }
    return url;
}

// Where the manifest's files are kept.
std::string storedFolder() {
    return engine::Paths::persistentDataPath() + "/HotUpdate";
}

// The stored files of a list's entries up to the first that is refused, digested together.
StoredFiles storedFilesOf(const std::vector<HotFileInfo>& entries) {
    std::vector<std::string> names;
    for (const HotFileInfo& entry : entries) {
        if (!plainFileName(entry.file)) {
            break;
        }
        names.push_back(entry.file);
    }
    return StoredFiles(storedFolder(), names);
}

}  // namespace

engine::AtomicEvent<void(int, const std::string&)> Loading::LoadingInvoke;
std::unique_ptr<RefDefines> Loading::refDef = std::make_unique<RefDefines>();

std::string Loading::startSceneAddress() {
    return "Assets/_Quill/Scenes/StartSceneNew" +
           std::string(engine::AssetSystem::sceneFileExtension);
}

void Loading::raise(int code, const std::string& text) {
    // A listener that throws is logged; the other listeners and the start-up go on.
    engine::runEachGameHandler("Loading: a progress listener failed", LoadingInvoke.handlers(),
                               code, text);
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

engine::Task<> Loading::startGame() {
    raise(0, "");
    Log::error("version:" + core().GetVerName());
    // The handlers are named before the awaits: see ARCHITECTURE.md, Tasks.
    const auto debugUsers = [this](const auto& text) { onDebugUsers(text); };
    const auto debugVersion = [this](const auto& text) { onDebugVersion(text); };
    const auto updateConfig = [this](const auto& text) { onUpdateConfig(text); };
    co_await GetWebText(Consts::ResUrlRoot() + "/debug_users.txt", debugUsers);
    co_await GetWebText(Consts::ResUrlRoot() + "/debug_version.txt", debugVersion);
    const std::string channel = core().GetChannel();
    co_await GetWebText(Consts::ResUrlRoot() + "/1.0/update_config_" + channel + ".json",
                        updateConfig);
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

engine::Task<> Loading::startLoading() {
    raise(1, "");
    co_await updateCatalog();
    raise(2, "");
    const bool complete = co_await updateDlls();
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

engine::Task<> Loading::updateCatalog() {
    const std::string data = engine::Paths::persistentDataPath();
    // The folder the asset system reads its catalog from.
    const std::string catalogFolder = engine::AssetSystem::catalogFolder();
    const std::string catalogFile = catalogFolder + "/catalog.json";
    const std::string archive = data + "/down/catalog.zip";
    Log::error("============= " + catalogFile +
               " exist:" + (std::filesystem::exists(catalogFile) ? "True" : "False"));
    std::string localHash = engine::Preferences::current().getString("LocalCatalogHash", "");
    std::string url = Consts::ResUrlBase() + "/catalog_hash.txt";
    Log::error("============= download " + withoutHttps(url));
    const std::optional<std::string> serverHash = co_await GetWebText(url);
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

engine::Task<bool> Loading::updateDlls() {
    const std::optional<std::string> text =
        co_await GetWebText(Consts::ResUrlBase() + "/HotUpdate/hot_files.json");
    GameDllConfig manifest;
    if (!isBlank(text)) {
        if (auto read = engine::JsonRecord::read<GameDllConfig>(*text)) {
            manifest = std::move(*read);
        }
    }
    dllIndex_ = 1;
    dllCount_ = static_cast<int>(manifest.dlls.size());
    StoredFiles storedDlls = storedFilesOf(manifest.dlls);
    for (const HotFileInfo& entry : manifest.dlls) {
        const bool updated =
            co_await updateEntry(entry, storedDlls, "/HotUpdate/Codes/", manifest.zip, true, dlls);
        if (!updated) {
            co_return false;
        }
    }
    // Opened only now: a code module fetched above may have replaced one of these files.
    StoredFiles storedAots = storedFilesOf(manifest.aots);
    for (const HotFileInfo& entry : manifest.aots) {
        const bool updated =
            co_await updateEntry(entry, storedAots, "/HotUpdate/AOTs/", manifest.zip, false, aots);
        if (!updated) {
            co_return false;
        }
    }
    co_return true;
}

engine::Task<bool> Loading::updateEntry(const HotFileInfo& entry, StoredFiles& storedFiles,
                                        const char* folder, bool zip, bool isCode,
                                        OrderedByteMap& into) {
    if (!plainFileName(entry.file)) {
        Log::error("============= Refused manifest entry, not a plain file name: \"" +
                   shownName(entry.file) + "\"");
        co_return false;
    }
    const std::string local = storedFolder() + "/" + entry.file;
    // One open and one mapping of the stored file serve its digest and then its bytes.
    std::optional<engine::MappedFile> stored;
    std::string localHash;
    if (std::optional<StoredFiles::Stored> ahead = storedFiles.take(entry.file)) {
        stored = std::move(ahead->file);
        localHash = std::move(ahead->hash);
    } else {
        stored = engine::MappedFile::open(local);
        localHash = stored ? net::Md5::of(*stored) : "";
    }
    if (entry.hash != localHash) {
        Log::error("============= Need Update " + entry.file);
        stored.reset();
        co_await GetWebFile(Consts::ResUrlBase() + folder + entry.file, local);
        if (isCode) {
            raise(3, std::to_string(dllIndex_) + "/" + std::to_string(dllCount_));
            ++dllIndex_;
        }
        stored = engine::MappedFile::open(local);
        localHash = stored ? net::Md5::of(*stored) : "";
    } else {
        Log::error("============= Need NOT Update " + entry.file);
    }
    if (!std::filesystem::exists(local) || localHash != entry.hash) {
        Log::error("============= Hash mismatch, update failed: " + entry.file + " expected " +
                   entry.hash + " found " + localHash);
        co_return false;
    }
    if (!stored) {
        throw engine::IoError("cannot read " + local);  // something other than a file is there
    }
    if (zip) {
        into.set(entry.file, net::Gzip::decompressToMemoryFile(*stored));
    } else {
        into.set(entry.file, stored->bytes());
    }
    co_return true;
}

// Each fetch runs as a one-shot task on this component, which owns the callback. A fetch whose
// task ends without calling back drops the callback with it, and that ends the wait as a failed
// fetch: no wait outlives the request it waits for.
engine::Task<std::optional<std::string>> Loading::GetWebText(std::string path,
                                                             TextCallback onText) {
    using Text = std::optional<std::string>;
    const auto fetch = [&](const engine::Done<Text>& done) {
        // Handed over first: a handler that then fails has had its text.
        WebExtentions::GetWebText(self(), path, true, [onText, done](const Text& text) {
            done(text);
            if (onText) {
                onText(text);
            }
        });
    };
    std::optional<Text> handedOver = co_await engine::callback<Text>(fetch);
    if (!handedOver) {
        if (onText) {
            onText(std::nullopt);
        }
        co_return std::nullopt;
    }
    co_return std::move(*handedOver);
}

engine::Task<> Loading::GetWebFile(std::string path, std::string savePath) {
    const auto fetch = [&](const engine::Done<>& done) {
        WebExtentions::SaveWebFile(self(), path, true, savePath, [done](bool) { done(); });
    };
    co_await engine::callback(fetch);
}

engine::Task<> Loading::GetWebTextFile(std::string path, std::string savePath) {
    // The text is not used, so it is neither read back nor decoded: the fetch is GetWebFile's.
    return GetWebFile(std::move(path), std::move(savePath));
}

engine::Ref<engine::Component> Loading::self() {
    return engine::Ref<engine::Component>(this);
}
