/*
 * Maps points between world, viewport and pixels from the object's position, orthographicSize and
 * the current Screen size, and finds the main camera. Nothing is cached, so a change of screen
 * size or position shows in the next call.
 */
#include "engine/view/OrthoCamera.h"

#include "engine/Player.h"
#include "engine/view/Screen.h"

namespace engine {

int OrthoCamera::pixelWidth() const {
    return Screen::width();
}

int OrthoCamera::pixelHeight() const {
    return Screen::height();
}

float OrthoCamera::aspect() const {
    // Screen keeps both sides at 1 or more, so this never divides by zero.
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Vec3 OrthoCamera::screenToWorld(Vec3 s) const {
    const Vec3 c = sceneObject().position;
    const float halfHeight = orthographicSize;
    const float halfWidth = orthographicSize * aspect();
    const float vx = s.x / static_cast<float>(pixelWidth());
    const float vy = s.y / static_cast<float>(pixelHeight());
    // Stretches the 0..1 fraction to -1..1 around the centre. With size 5 on 1280 by 720 the half
    // width is about 8.89, so pixel x 1280 lands 8.89 right of the camera and x 640 on it.
    return {c.x + (vx * 2 - 1) * halfWidth, c.y + (vy * 2 - 1) * halfHeight, c.z + s.z};
}

Vec3 OrthoCamera::worldToViewport(Vec3 w) const {
    const Vec3 c = sceneObject().position;
    const float halfHeight = orthographicSize;
    const float halfWidth = orthographicSize * aspect();
    return {(w.x - c.x) / (2 * halfWidth) + 0.5f, (w.y - c.y) / (2 * halfHeight) + 0.5f, w.z - c.z};
}

Vec3 OrthoCamera::worldToScreen(Vec3 w) const {
    const Vec3 v = worldToViewport(w);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

// A tagged camera ends the search at once; the first untagged one is only remembered, as a tagged
// one may still follow.
Ref<OrthoCamera> OrthoCamera::main() {
    Ref<OrthoCamera> first;
    for (const auto& object : Player::current().scenes().objects()) {
        if (!object || !object->active()) {
            continue;
        }
        for (const auto& component : object->components()) {
            auto* camera = dynamic_cast<OrthoCamera*>(component.get());
            if (camera == nullptr || !camera->enabled()) {
                continue;
            }
            if (camera->taggedMain) {
                return Ref<OrthoCamera>(camera);
            }
            if (!first) {
                first = Ref<OrthoCamera>(camera);
            }
        }
    }
    return first;
}

}  // namespace engine
