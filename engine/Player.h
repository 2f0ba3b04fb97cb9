#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/DelayedCalls.h"
#include "engine/FrameClock.h"
#include "engine/Paths.h"  // reads the player's folders; its callers include this header
#include "engine/PlayerService.h"
#include "engine/PlayerSettings.h"
#include "engine/Preferences.h"
#include "engine/SceneRuntime.h"
#include "engine/TaskScheduler.h"

namespace engine {

// Runs frames: the component hooks, the resumable tasks, delayed calls and the platform services,
// in this order each frame: services' frame begin, start of new components, update, task pass,
// delayed calls, services' frame update, late update, GUI pass, end-of-frame task pass, freeing of
// what was destroyed. One player is current at a time; the static accessors of the engine read it.
// Its settings hold for its whole life; services are made from them.
class Player {
public:
    explicit Player(PlayerSettings settings);
    // Default settings in the given folders.
    explicit Player(Folders folders);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player& current();
    static bool exists();

    SceneRuntime& scenes() { return scenes_; }
    Preferences& preferences() { return *preferences_; }
    TaskScheduler& tasks() { return tasks_; }
    DelayedCalls& delayedCalls() { return delayedCalls_; }
    const PlayerSettings& settings() const { return settings_; }
    const Folders& folders() const { return settings_.folders; }

    // One frame of `deltaTime` unscaled seconds.
    void step(float deltaTime);
    // True when the next frame has work whatever its time: a task whose wait is over, or a
    // delayed call that is due. Otherwise a host may sleep until its next frame is due.
    bool workDue() const { return tasks_.anyWaitOver() || delayedCalls_.anyDue(); }
    // Steps until `done` holds or `maxFrames` frames ran; true when `done` held.
    bool stepUntil(const std::function<bool()>& done, int maxFrames, float deltaTime = 1.0f / 60);

    // App quit: services shut down, every component hears quit, everything is destroyed, the
    // preferences are written.
    void quit();
    bool quitting() const { return quit_; }

    float deltaTime() const { return clock_.deltaTime(); }
    float unscaledDeltaTime() const { return clock_.unscaledDeltaTime(); }
    double time() const { return clock_.time(); }
    float timeScale() const { return clock_.timeScale(); }
    void setTimeScale(float scale) { clock_.setTimeScale(scale); }
    long long frameCount() const { return clock_.frameCount(); }

    // The service of type S, made on first use (from the settings when it takes them).
    template <class S>
    S& service() {
        auto it = services_.find(std::type_index(typeid(S)));
        if (it == services_.end()) {
            std::unique_ptr<S> made;
            if constexpr (std::is_constructible_v<S, const PlayerSettings&>) {
                made = std::make_unique<S>(settings_);
            } else {
                made = std::make_unique<S>();
            }
            S& ref = *made;
            serviceOrder_.push_back(made.get());
            services_.emplace(std::type_index(typeid(S)), std::move(made));
            return ref;
        }
        return static_cast<S&>(*it->second);
    }

private:
    // Runs one per-frame hook of every started, enabled component on an active object.
    void runHooks(void (Component::*hook)(), const char* name);
    // Starts the components woken since the last frame.
    void startPending();

    PlayerSettings settings_;
    FrameClock clock_;
    SceneRuntime scenes_;
    std::unique_ptr<Preferences> preferences_;
    TaskScheduler tasks_{clock_};
    DelayedCalls delayedCalls_{clock_};
    std::unordered_map<std::type_index, std::unique_ptr<PlayerService>> services_;
    std::vector<PlayerService*> serviceOrder_;
    bool quit_ = false;
    Player* previous_ = nullptr;
    bool previousLogToStderr_ = true;
};

// Frame time as game logic sees it (follows the time scale).
struct GameTime {
    static float deltaTime() { return Player::current().deltaTime(); }
    static double time() { return Player::current().time(); }
    static float timeScale() { return Player::current().timeScale(); }
    static void setTimeScale(float s) { Player::current().setTimeScale(s); }
    static long long frameCount() { return Player::current().frameCount(); }
};

}  // namespace engine
