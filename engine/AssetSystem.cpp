/*
 * Queues scene loads and runs them at a frame's start. loadSceneAsync only records a State shared
 * with the returned handle; frameBegin later orders the queue and passes each load to run, which
 * finds the builder and loads the scene. A load still waiting for activation returns to the queue
 * and is tried again each frame.
 */
#include "engine/AssetSystem.h"

#include <algorithm>

#include "engine/GameCode.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Player.h"
#include "engine/base/Errors.h"

namespace engine {
namespace {

// The scene's name is its file name without the extension, as for a scene file.
std::string sceneNameOf(std::string_view address) {
    // Either slash style separates folders, so "levels/town.scene" and "levels\town.scene" both
    // give "town"; an address without a slash is used whole.
    const auto slash = address.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? address : address.substr(slash + 1);
    if (name.ends_with(AssetSystem::sceneFileExtension)) {
        name.remove_suffix(AssetSystem::sceneFileExtension.size());
    }
    return std::string(name);
}

}  // namespace

AssetSystem& AssetSystem::current() {
    return Player::current().service<AssetSystem>();
}

std::string AssetSystem::catalogFolder() {
    return Paths::persistentDataPath() + std::string(catalogFolderSuffix);
}

void AssetSystem::registerSceneProvider(std::string address, SceneBuilder build) {
    if (address.empty()) {
        throw ArgumentError("registerSceneProvider: an empty address");
    }
    if (!build) {
        throw ArgumentError("registerSceneProvider: no builder for " + address);
    }
    providers_.insert_or_assign(std::move(address), std::move(build));
}

void AssetSystem::removeSceneProvider(std::string_view address) {
    if (auto it = providers_.find(address); it != providers_.end()) {
        providers_.erase(it);
    }
}

bool AssetSystem::providesScene(std::string_view address) const {
    return providers_.find(address) != providers_.end();
}

SceneLoadHandle AssetSystem::loadSceneAsync(std::string address, SceneLoadMode mode,
                                            bool activateOnLoad, int priority) {
    auto load = std::make_shared<State>();
    load->address = std::move(address);
    load->mode = mode;
    load->activateOnLoad = activateOnLoad;
    load->priority = priority;
    // The request number lets frameBegin restore request order after it has sorted by priority.
    load->order = nextOrder_++;
    queued_.push_back(load);
    last_ = SceneLoadHandle(load);
    return last_;
}

void AssetSystem::frameBegin() {
    if (queued_.empty()) {
        return;
    }
    // A builder may queue further loads; they run next frame.
    auto due = std::move(queued_);
    // A moved-from vector has unspecified contents, so it is emptied before builders or waiting
    // loads are pushed onto it.
    queued_.clear();
    // The sort must be stable: priorities 100, 200, 100 run as second, first, third, keeping equal
    // priorities in request order.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a->priority > b->priority; });
    for (auto& load : due) {
        run(*load);
        if (load->status == AsyncStatus::None) {
            queued_.push_back(load);
        }
    }
    // A builder may have queued a new load before an older waiting one was put back, so request
    // order is restored here.
    std::stable_sort(queued_.begin(), queued_.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
}

void AssetSystem::run(State& load) {
    // The lookup happens once, before the activation check. An unknown address therefore fails
    // without waiting, and a waiting load keeps its copied builder even if the provider is
    // replaced or removed.
    if (!load.loaded) {
        const auto provider = providers_.find(load.address);
        if (provider == providers_.end()) {
            load.status = AsyncStatus::Failed;
            load.error = "no scene provider for the address \"" + load.address + "\"";
            Log::error("Scene load failed: " + load.error);
            return;
        }
        load.build = provider->second;
        load.loaded = true;
    }
    if (!load.activateOnLoad && !load.activationRequested) {
        return;
    }
    const std::string building = "building the scene \"" + load.address + "\" failed";
    const auto failure = runGameCode("Scene load failed: " + building, [&] {
        Player::current().scenes().loadScene(sceneNameOf(load.address), load.build);
    });
    load.status = failure ? AsyncStatus::Failed : AsyncStatus::Succeeded;
    if (failure) {
        load.error = building + ": " + *failure;
    }
    // The State can outlive the load through its handles, so the builder and whatever it captured
    // are released now.
    load.build = nullptr;
}

}  // namespace engine
