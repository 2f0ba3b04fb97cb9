#include "scene/LoadingAnimation.h"

#include "engine/SceneObject.h"

void LoadingAnimation::onEnable() {
    startTask(spin());
}

void LoadingAnimation::onDisable() {
    stopAllTasks();
}

engine::Task LoadingAnimation::spin() {
    while (sceneObject().active()) {
        // Read at each wait, so a change takes effect at the next step.
        co_await engine::waitSeconds(intervalTime);
        engine::SceneObject& object = sceneObject();
        object.localEulerAngles = {0, 0, object.localEulerAngles.z - 30};
    }
}
