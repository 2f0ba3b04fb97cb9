/*
 * Owns the scene objects and replaces them when a scene loads. During a load, new components are
 * queued rather than woken, so the first wake already finds the whole scene built. Destroyed
 * objects stay in the list until collect, which must not run while a caller is still using them.
 */
#include "engine/SceneRuntime.h"

#include <algorithm>

namespace engine {

SceneRuntime::SceneRuntime() = default;

SceneRuntime::~SceneRuntime() {
    destroyAll();
}

Ref<SceneObject> SceneRuntime::createObject(std::string name) {
    objects_.push_back(std::make_shared<SceneObject>(*this, std::move(name), activeScene_));
    return Ref<SceneObject>(objects_.back().get());
}

Ref<SceneObject> SceneRuntime::findObject(std::string_view name) const {
    for (const auto& object : objects_) {
        if (object->active() && object->name() == name) {
            return Ref<SceneObject>(object.get());
        }
    }
    return {};
}

std::vector<Ref<SceneObject>> SceneRuntime::objects() const {
    std::vector<Ref<SceneObject>> out;
    for (const auto& object : objects_) {
        if (!object->destroyed()) {
            out.emplace_back(object.get());
        }
    }
    return out;
}

void SceneRuntime::loadScene(std::string name, const std::function<void()>& build) {
    // Indexing stays valid if teardown creates objects and the vector grows.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]->keptAcrossSceneLoads()) {
            destroy(*objects_[i]);
        }
    }
    // Set before build runs, because createObject stamps each new object with this name.
    activeScene_ = std::move(name);
    loading_ = true;
    try {
        if (build) {
            build();
        }
    } catch (...) {
        loading_ = false;
        // A failed build wakes nothing; the objects it had already made remain.
        pendingWake_.clear();
        throw;
    }
    loading_ = false;
    // The queue is moved out first, so a load started by a waking component fills a fresh one.
    auto waking = std::move(pendingWake_);
    pendingWake_.clear();
    for (auto& component : waking) {
        // Skips components destroyed meanwhile; those on inactive objects wake when
        // setActive(true) reaches them.
        if (component && component->sceneObject().active()) {
            component->wake();
        }
    }
}

void SceneRuntime::queueWake(Component* component) {
    pendingWake_.emplace_back(component);
}

void SceneRuntime::collect() {
    for (auto& object : objects_) {
        object->collect();
    }
    std::erase_if(objects_, [](const auto& o) { return o->destroyed(); });
}

void SceneRuntime::destroyAll() {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        destroy(*objects_[i]);
    }
    objects_.clear();
}

}  // namespace engine
