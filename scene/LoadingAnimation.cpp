#include "scene/LoadingAnimation.h"

#include <cmath>

#include "engine/SceneObject.h"

void LoadingAnimation::onEnable() {
    startTask(spin());
}

void LoadingAnimation::onDisable() {
    stopAllTasks();
}

engine::Task<> LoadingAnimation::spin() {
    while (sceneObject().active()) {
        // Read at each wait, so a change takes effect at the next step.
        co_await engine::waitSeconds(intervalTime);
        engine::SceneObject& object = sceneObject();
        // Kept within (-180, 180]: the angle of an endless spinner never grows out of precision.
        float z = std::remainder(object.localEulerAngles.z - 30.0f, 360.0f);
        if (z <= -180.0f) {
            z += 360.0f;
        }
        object.localEulerAngles = {0, 0, z};
    }
}
