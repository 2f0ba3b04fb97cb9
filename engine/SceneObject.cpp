/*
 * Keeps an object's components in step with its active flag and its lifetime. Attached components
 * wake at once, after the scene has been built, or on first activation, depending on the state of
 * the object and the runtime. Destruction only marks things dead; collect later frees the
 * components, so loops and raw pointers stay valid until then.
 */
#include "engine/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Player.h"
#include "engine/SceneRuntime.h"

namespace engine {

SceneObject::SceneObject(SceneRuntime& runtime, std::string name, std::string scene)
    : runtime_(runtime), name_(std::move(name)), scene_(std::move(scene)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
    if (active_ == active || destroyed()) {
        return;
    }
    // Set before the hooks run, so they see the new state and a nested call with the same value
    // returns early.
    active_ = active;
    // Index loops: a hook may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.destroyed()) {
            continue;
        }
        if (active) {
            // A component added while the object was inactive has not woken yet; its first
            // activation wakes it instead of only enabling it.
            if (!c.awoken_) {
                c.wake();
            } else if (c.enabled_ && !c.enableNotified_) {
                c.enableNotified_ = true;
                c.runHook("enable", &Component::onEnable);
            }
        } else {
            if (c.enableNotified_) {
                // Cleared before the hook, so a nested deactivation cannot send disable twice.
                c.enableNotified_ = false;
                c.runHook("disable", &Component::onDisable);
            }
            if (Player::exists()) {
                Player::current().tasks().stopAll(c);
            }
        }
    }
}

void SceneObject::keepAcrossSceneLoads() {
    kept_ = true;
}

void SceneObject::translateLocal(Vec3 d) {
    constexpr float rad = std::numbers::pi_v<float> / 180.0f;
    // Rotation order Z, then X, then Y, as Euler angles of a scene object are read.
    const float cx = std::cos(localEulerAngles.x * rad), sx = std::sin(localEulerAngles.x * rad);
    const float cy = std::cos(localEulerAngles.y * rad), sy = std::sin(localEulerAngles.y * rad);
    const float cz = std::cos(localEulerAngles.z * rad), sz = std::sin(localEulerAngles.z * rad);
    // With z = 90, a step of (1, 0, 0) becomes (0, 1, 0) here; with y = 90 alone, (0, 0, 1) ends
    // as (1, 0, 0).
    Vec3 v{d.x * cz - d.y * sz, d.x * sz + d.y * cz, d.z};
    v = Vec3{v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
    v = Vec3{v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy};
    position = position + v;
}

std::vector<Ref<Component>> SceneObject::components() const {
    std::vector<Ref<Component>> out;
    for (const auto& c : components_) {
        if (!c->destroyed()) {
            out.emplace_back(c.get());
        }
    }
    return out;
}

void SceneObject::attach(std::shared_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner_ = this;
    components_.push_back(std::move(component));
    // The dead component stays in the list until collect, so the raw pointer that addComponent
    // still holds remains usable.
    if (destroyed()) {
        raw->destroyNow();
        return;
    }
    if (runtime_.loading()) {
        runtime_.queueWake(raw);
    } else if (active_) {
        raw->wake();
    }
}

void SceneObject::collect() {
    std::erase_if(components_, [](const auto& c) { return c->destroyed(); });
}

void destroy(SceneObject& object) {
    if (object.destroyed()) {
        return;
    }
    // The size is read again on each pass, so a component added during teardown is destroyed too.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        object.components_[i]->destroyNow();
    }
    object.markDestroyed();
}

}  // namespace engine
