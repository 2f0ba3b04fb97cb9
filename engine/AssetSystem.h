#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PlayerService.h"
#include "engine/SceneLoadHandle.h"

namespace engine {

// Assets loaded by address. Scenes come from providers that code registers (the downloaded code
// modules register theirs): an address and a function that builds the scene's objects. A
// requested load runs at the start of the next frame, never inside the caller's hook or task.
class AssetSystem : public PlayerService {
public:
    // The extension of the engine's scene files, which scene addresses end with.
    static constexpr std::string_view sceneFileExtension = ".scene";
    // Where the extracted asset catalog lives, after the persistent data folder.
    static constexpr std::string_view catalogFolderSuffix = "/aa";

    using SceneBuilder = std::function<void()>;

    // The asset system of the current player.
    static AssetSystem& current();

    // The persistent data folder followed by catalogFolderSuffix.
    static std::string catalogFolder();

    // Registers the provider of an address, replacing an earlier one of the same address.
    void registerSceneProvider(std::string address, SceneBuilder build);
    void removeSceneProvider(std::string_view address);
    bool providesScene(std::string_view address) const;

    // Requests the scene at `address`. Among loads queued for one frame the higher priority
    // runs first. An address nobody provides fails the load: it is logged at error level and
    // the open scenes stay. Without activate-on-load the scene waits for the handle's activate.
    SceneLoadHandle loadSceneAsync(std::string address, SceneLoadMode mode = SceneLoadMode::Single,
                                   bool activateOnLoad = true, int priority = 100);

    // The most recent request, also when its requester dropped the handle; empty before any.
    const SceneLoadHandle& lastSceneRequest() const { return last_; }

    void frameBegin() override;

private:
    using State = SceneLoadHandle::State;
    void run(State& load);

    std::map<std::string, SceneBuilder, std::less<>> providers_;
    std::vector<std::shared_ptr<State>> queued_;
    std::uint64_t nextOrder_ = 0;
    SceneLoadHandle last_;
};

}  // namespace engine
