#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vec.h"

namespace engine {

class SceneRuntime;

// A named object in a scene: an active flag, a place in the world, and its components.
class SceneObject : public Object {
public:
    SceneObject(SceneRuntime& runtime, std::string name, std::string scene);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& sceneName() const { return scene_; }

    bool active() const { return active_ && !destroyed(); }
    void setActive(bool active);

    // Marks the object to survive scene loads.
    void keepAcrossSceneLoads();
    bool keptAcrossSceneLoads() const { return kept_; }

    Vec3 position;          // world position
    Vec3 localEulerAngles;  // degrees
    // Moves the object along its own axes (rotated by its Euler angles).
    void translateLocal(Vec3 delta);

    // Adds a component; it wakes before the call returns. The handle is empty when the
    // component removed itself while waking.
    template <class T, class... Args>
    Ref<T> addComponent(Args&&... args) {
        auto owned = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = owned.get();
        attach(std::move(owned));
        return Ref<T>(raw);
    }

    template <class T>
    Ref<T> getComponent() const {
        for (const auto& c : components_) {
            if (!c->destroyed()) {
                if (auto* typed = dynamic_cast<T*>(c.get())) {
                    return Ref<T>(typed);
                }
            }
        }
        return {};
    }

    std::vector<Ref<Component>> components() const;

private:
    friend class SceneRuntime;
    friend class Component;
    friend void destroy(SceneObject&);

    void attach(std::shared_ptr<Component> component);
    void collect();

    SceneRuntime& runtime_;
    std::string name_;
    std::string scene_;
    bool active_ = true;
    bool kept_ = false;
    // Shared so that a handler bound to a component can keep its memory (Object::keepAlive).
    std::vector<std::shared_ptr<Component>> components_;
};

// Destroys an object and all of its components at once.
void destroy(SceneObject& object);

}  // namespace engine
