#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/AtomicEvent.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "launcher/HotFileInfo.h"
#include "launcher/OrderedByteMap.h"

class StoredFiles;

class RefDefines;

// The launcher component of the first scene: reads the switches, brings the catalog and the code
// modules up to date, loads the modules, calls their entries and requests the start scene.
class Loading : public engine::Component {
public:
    // Progress: 0 at start, 1 before the catalog update, 2 before the code update, 3 after each
    // fetched code module ("{n}/{count}"), 4 before the start scene is requested.
    // Defined in the framework library, so that code modules share it with the program.
    static engine::AtomicEvent<void(int, const std::string&)> LoadingInvoke;
    using ProgressHandler = engine::Delegate<void(int, const std::string&)>;

    // The start scene's asset address.
    static std::string startSceneAddress();

    OrderedByteMap dlls;
    OrderedByteMap aots;
    bool isDebug = false;
    bool isStarting = false;
    std::string userAID;

    // Starts the start-up task once; later calls do nothing.
    void StartGame();

protected:
    void start() override;

private:
    using TextCallback = std::function<void(const std::optional<std::string>&)>;

    engine::Task<> startGame();
    engine::Task<> startLoading();
    engine::Task<> updateCatalog();
    // True when every listed file is current, verified and read.
    engine::Task<bool> updateDlls();
    // False when the entry is refused or its file does not match its digest after the update.
    // `stored` holds the list's stored files, opened and digested ahead.
    engine::Task<bool> updateEntry(const HotFileInfo& entry, StoredFiles& stored,
                                   const char* folder, bool zip, bool isCode, OrderedByteMap& into);
    void startLoadScene();

    // Fetch and wait, with the cache-busting query; a fetch whose one-shot task ended without
    // calling back counts as failed. The text (nothing on failure) is the task's value; a handler
    // given gets it inside the fetch's own task, so that its error ends only the fetch.
    engine::Task<std::optional<std::string>> GetWebText(std::string path, TextCallback onText = {});
    engine::Task<> GetWebFile(std::string path, std::string savePath);
    engine::Task<> GetWebTextFile(std::string path, std::string savePath);
    engine::Ref<engine::Component> self();

    void onDebugUsers(const std::optional<std::string>& text);
    void onDebugVersion(const std::optional<std::string>& text);
    void onUpdateConfig(const std::optional<std::string>& text);

    static void raise(int code, const std::string& text);

    // Made by the static initialisation, attached to no scene object; never read. The name is
    // kept for the game code (ARCHITECTURE.md, names kept).
    static std::unique_ptr<RefDefines> refDef;

    int dllIndex_ = 1;
    int dllCount_ = 0;
};
