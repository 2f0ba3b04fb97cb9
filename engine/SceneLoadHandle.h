#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

enum class AsyncStatus { None, Succeeded, Failed };

// Replace every open scene (objects marked to survive scene loads stay).
enum class SceneLoadMode { Single };

// The operation of one scene load by address. Loads run in a later frame; the handle may be
// dropped at once without affecting the load.
class SceneLoadHandle {
public:
    SceneLoadHandle() = default;

    bool valid() const { return state_ != nullptr; }
    // The load has ended: the scene is active, or the load failed.
    bool done() const;
    AsyncStatus status() const;
    // 0 while queued, 0.9 when loaded and waiting to be activated, 1 when done.
    float progress() const;
    const std::string& address() const;
    // How the load was requested.
    SceneLoadMode mode() const;
    bool activateOnLoad() const;
    int priority() const;
    // Why the load failed; "" otherwise.
    const std::string& error() const;

    // Activates a scene requested without activate-on-load; it becomes active in the next frame.
    void activate();

private:
    friend class AssetSystem;
    struct State {
        std::string address;
        SceneLoadMode mode = SceneLoadMode::Single;
        bool activateOnLoad = true;
        int priority = 0;
        std::uint64_t order = 0;
        bool loaded = false;
        bool activationRequested = false;
        std::function<void()> build;
        AsyncStatus status = AsyncStatus::None;
        std::string error;
    };
    explicit SceneLoadHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    const State& state() const;

    std::shared_ptr<State> state_;
};

}  // namespace engine
