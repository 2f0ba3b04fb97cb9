#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Task.h"

namespace engine {

class SceneObject;
class Component;
void destroy(SceneObject& object);

// A behaviour attached to a scene object. The player calls its hooks in this order: wake (inside
// the add), enable, start (before its first frame), then per frame update, late update and the
// GUI pass; disable and destroy at the end, quit when the app quits. A hook that throws is logged
// and runs again next frame.
class Component : public Object {
public:
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& sceneObject() const { return *owner_; }

    // Keeps the scene object alive with the component: its state points at it.
    std::shared_ptr<const void> keepAlive() const override;
    Ref<SceneObject> sceneObjectRef() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an active object, and not destroyed.
    bool activeAndEnabled() const;

    // Resumable tasks run by this component. The first step runs inside the call.
    TaskId startTask(Task<> task);
    void stopTask(TaskId id);
    void stopAllTasks();
    // True while the task has neither ended nor been stopped.
    bool taskRunning(TaskId id) const;
    bool hasRunningTasks() const;

    // Calls `method` after `seconds` of scaled game time, under a name that can be cancelled.
    void invokeLater(const std::string& name, float seconds, std::function<void()> method);
    void cancelInvoke(const std::string& name);
    bool isInvoking(const std::string& name) const;

protected:
    Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void guiPass() {}
    virtual void onDestroy() {}
    virtual void onQuit() {}

private:
    friend class SceneObject;
    friend class SceneRuntime;
    friend class Player;
    friend void destroy(Component&);
    friend void destroy(SceneObject&);

    // Runs one hook; an error is logged and does not reach the player's loop.
    void runHook(const char* hook, void (Component::*method)());
    void wake();
    void destroyNow();

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;
};

// Destroys a component at once: it is disabled, its destroy hook runs, its tasks end.
void destroy(Component& component);

}  // namespace engine
