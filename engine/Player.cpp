/*
 * Drives a game frame by frame and holds the process's current player. A step advances the clock,
 * then runs start hooks, updates, tasks, delayed calls, late updates and the GUI pass, with
 * services called before and between them. Constructing a player makes it current and destroying
 * it brings back the one before, so nested players must end in reverse order. After quit, step
 * does nothing.
 */
#include "engine/Player.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/base/Errors.h"

namespace engine {
namespace {
Player*& currentPlayer() {
    static Player* player = nullptr;
    return player;
}
}  // namespace

Player::Player(PlayerSettings settings)
    : settings_(std::move(settings)),
      preferences_(
          std::make_unique<Preferences>(settings_.folders.persistentData / "preferences.json")) {
    previous_ = currentPlayer();
    currentPlayer() = this;
    previousLogToStderr_ = Log::stderrEnabled();
    Log::setStderrEnabled(settings_.logToStderr);
}

Player::Player(Folders folders)
    : Player([&] {
          PlayerSettings settings;
          settings.folders = std::move(folders);
          return settings;
      }()) {}

Player::~Player() {
    // Ends the tasks before the objects that own them, while this player is still current.
    tasks_.endAll();
    delayedCalls_.clear();
    scenes_.destroyAll();
    // Destroy hooks run by destroyAll can start tasks of their own, which must end before the
    // services go.
    tasks_.endAll();
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        const auto& service = **it;
        services_.erase(std::type_index(typeid(service)));
    }
    currentPlayer() = previous_;
    Log::setStderrEnabled(previousLogToStderr_);
}

Player& Player::current() {
    if (currentPlayer() == nullptr) {
        throw MissingObjectError("no player is running");
    }
    return *currentPlayer();
}

bool Player::exists() {
    return currentPlayer() != nullptr;
}

void Player::step(float dt) {
    if (quit_) {
        return;
    }
    clock_.advance(dt);
    // The size is read again each turn, so a service appended during a callback still gets its
    // call this frame.
    for (std::size_t i = 0; i < serviceOrder_.size(); ++i) {
        serviceOrder_[i]->frameBegin();
    }
    // Starting comes before updating, so a component started here can get its first update in the
    // same step.
    startPending();
    runHooks(&Component::update, "update");
    tasks_.resumeReady(TaskScheduler::Pass::Update);
    delayedCalls_.runDue();
    for (std::size_t i = 0; i < serviceOrder_.size(); ++i) {
        serviceOrder_[i]->frameUpdate(deltaTime());
    }
    runHooks(&Component::lateUpdate, "late update");
    runHooks(&Component::guiPass, "GUI");
    tasks_.resumeReady(TaskScheduler::Pass::EndOfFrame);
    scenes_.collect();
}

// The condition is tested before each step and once after the last, so maxFrames 3 may ask it four
// times.
bool Player::stepUntil(const std::function<bool()>& done, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        step(dt);
    }
    return done();
}

void Player::quit() {
    if (quit_) {
        return;
    }
    for (auto* service : serviceOrder_) {
        service->shutdown();
    }
    for (const auto& object : scenes_.objects()) {
        for (const auto& component : object->components()) {
            if (component && component->awoken_) {
                component->runHook("quit", &Component::onQuit);
            }
        }
    }
    // Set before destroyAll, so a step or quit called from a destroy hook returns at once.
    quit_ = true;
    scenes_.destroyAll();
    try {
        // Saved after the destroy hooks, so preferences they change are kept.
        preferences_->save();
    } catch (const std::exception& e) {
        Log::error(std::string("preferences: ") + e.what());
    }
}

void Player::runHooks(void (Component::*hook)(), const char* name) {
    // The list may grow while hooks run; what is added now is first called next frame.
    const auto objects = scenes_.objects();
    for (const auto& object : objects) {
        if (!object || !object->active()) {
            continue;
        }
        for (const auto& component : object->components()) {
            // A component added by a hook is not started yet, so it waits for the next
            // startPending.
            if (component && component->activeAndEnabled() && component->started_) {
                component->runHook(name, hook);
            }
        }
    }
}

void Player::startPending() {
    const auto objects = scenes_.objects();
    for (const auto& object : objects) {
        if (!object || !object->active()) {
            continue;
        }
        for (const auto& component : object->components()) {
            if (component && component->awoken_ && !component->started_ &&
                component->activeAndEnabled()) {
                // Set first, so a start that throws is not run again by this loop.
                component->started_ = true;
                component->runHook("start", &Component::start);
            }
        }
    }
}

}  // namespace engine
