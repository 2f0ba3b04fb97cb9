#include "launcher/TurnAround.h"

#include <cmath>

#include "engine/SceneObject.h"

namespace {

// The shortest turn that reaches `degrees` more: into (-180, 180].
float shortestTurn(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) {
        d -= 360;
    } else if (d <= -180) {
        d += 360;
    }
    return d;
}

}  // namespace

void TurnAround::onEnable() {
    if (tw) {
        return;
    }
    engine::SceneObject& object = sceneObject();
    const engine::Vec3 from = object.localEulerAngles;
    const engine::Vec3 change{shortestTurn(speed.x - from.x), shortestTurn(speed.y - from.y),
                              shortestTurn(speed.z - from.z)};
    tw = engine::TweenEngine::current().rotateLocalForever(sceneObjectRef(), change, 1.0f);
}
