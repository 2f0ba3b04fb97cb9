/*
 * Drives a component through waking, enabling, disabling and destruction, and forwards its tasks
 * and delayed calls to the current player under its own identity. wake, setEnabled and destroyNow
 * share enableNotified_, which pairs each onDisable with an earlier onEnable. Hooks run through
 * runGameCode.
 */
#include "engine/Component.h"

#include "engine/GameCode.h"
#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "engine/TypeName.h"

namespace engine {

Component::~Component() = default;

// The result holds both the component and its owner's keep-alive, so neither goes while it is
// held. Without an owner it covers the component alone.
std::shared_ptr<const void> Component::keepAlive() const {
    struct Both {
        std::shared_ptr<const void> component;
        std::shared_ptr<const void> object;
    };
    auto self = Object::keepAlive();
    if (!self || owner_ == nullptr) {
        return self;
    }
    return std::make_shared<const Both>(Both{std::move(self), owner_->keepAlive()});
}

Ref<SceneObject> Component::sceneObjectRef() const {
    return Ref<SceneObject>(owner_);
}

bool Component::activeAndEnabled() const {
    return !destroyed() && enabled_ && owner_ != nullptr && owner_->active();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed()) {
        return;
    }
    // Stored before the early return, so a change made before waking or while the object is
    // inactive is still remembered; wake reads it later.
    enabled_ = enabled;
    if (!awoken_ || owner_ == nullptr || !owner_->active()) {
        return;
    }
    if (enabled && !enableNotified_) {
        // Set before the hook runs, so an onEnable that disables its own component still gets the
        // matching onDisable.
        enableNotified_ = true;
        runHook("enable", &Component::onEnable);
    } else if (!enabled && enableNotified_) {
        enableNotified_ = false;
        runHook("disable", &Component::onDisable);
    }
}

void Component::runHook(const char* hook, void (Component::*method)()) {
    runGameCode([&] { return demangle(typeid(*this).name()) + " " + hook; },
                [&] { (this->*method)(); });
}

void Component::wake() {
    if (awoken_ || destroyed()) {
        return;
    }
    awoken_ = true;
    runHook("wake", &Component::awake);
    // awake may have destroyed or disabled the component, or already triggered onEnable through
    // setEnabled, so everything is checked again.
    if (!destroyed() && enabled_ && owner_->active() && !enableNotified_) {
        enableNotified_ = true;
        runHook("enable", &Component::onEnable);
    }
}

// The component is marked destroyed last, so its final hooks still see it as live. One that never
// woke gets no onDestroy.
void Component::destroyNow() {
    if (destroyed()) {
        return;
    }
    if (enableNotified_) {
        enableNotified_ = false;
        runHook("disable", &Component::onDisable);
    }
    if (awoken_) {
        runHook("destroy", &Component::onDestroy);
    }
    // Tasks are stopped after the hooks, which also ends those the hooks started. The player may
    // already be gone by now.
    if (Player::exists()) {
        Player::current().tasks().stopAll(*this);
    }
    markDestroyed();
}

TaskId Component::startTask(Task<> task) {
    return Player::current().tasks().start(*this, std::move(task));
}
void Component::stopTask(TaskId id) {
    Player::current().tasks().stop(*this, id);
}
void Component::stopAllTasks() {
    Player::current().tasks().stopAll(*this);
}
bool Component::taskRunning(TaskId id) const {
    // Checking for a player first lets this query answer false when there is none.
    return Player::exists() && Player::current().tasks().running(*this, id);
}
bool Component::hasRunningTasks() const {
    return Player::exists() && Player::current().tasks().running(*this, 0);
}

void Component::invokeLater(const std::string& name, float seconds, std::function<void()> method) {
    Player::current().delayedCalls().add(*this, name, seconds, std::move(method));
}
void Component::cancelInvoke(const std::string& name) {
    Player::current().delayedCalls().cancel(*this, name);
}
bool Component::isInvoking(const std::string& name) const {
    return Player::current().delayedCalls().pending(*this, name);
}

void destroy(Component& component) {
    component.destroyNow();
}

}  // namespace engine
