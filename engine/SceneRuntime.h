#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace engine {

// The open scenes: their objects in creation order, and scene loading.
class SceneRuntime {
public:
    SceneRuntime();
    ~SceneRuntime();
    SceneRuntime(const SceneRuntime&) = delete;
    SceneRuntime& operator=(const SceneRuntime&) = delete;

    // A new object in the active scene.
    Ref<SceneObject> createObject(std::string name);

    // The first active object with this name.
    Ref<SceneObject> findObject(std::string_view name) const;

    // The first component of type T on an active object.
    template <class T>
    Ref<T> findComponent() const {
        for (const auto& object : objects_) {
            if (object->active()) {
                if (auto found = object->getComponent<T>()) {
                    return found;
                }
            }
        }
        return {};
    }

    std::vector<Ref<SceneObject>> objects() const;

    const std::string& activeSceneName() const { return activeScene_; }

    // Replaces every open scene by a new one: every object not kept across loads is destroyed,
    // then `build` creates the scene's objects. Components that `build` adds wake together after
    // it has returned, as when a scene file is opened.
    void loadScene(std::string name, const std::function<void()>& build);

    bool loading() const { return loading_; }

    // Frees what was destroyed; called by the player between frames.
    void collect();

    // Destroys every object, kept ones too (app quit, teardown).
    void destroyAll();

private:
    friend class SceneObject;

    void queueWake(Component* component);

    std::vector<std::shared_ptr<SceneObject>> objects_;
    std::string activeScene_ = "Untitled";
    bool loading_ = false;
    std::vector<Ref<Component>> pendingWake_;
};

}  // namespace engine
