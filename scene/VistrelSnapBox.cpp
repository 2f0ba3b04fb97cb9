/*
 * Offers this box to the camera in each update that finds the subject strictly inside its
 * rectangle. start() must first find the camera behaviour on the main camera's object.
 */
#include "scene/VistrelSnapBox.h"

#include "engine/base/Errors.h"
#include "engine/view/OrthoCamera.h"
#include "scene/Vistrel.h"

using engine::Vec3;

// The midpoint of the two corners, on the z = 0 plane: corners (2, 1) and (6, 5) give (4, 3).
Vec3 VistrelSnapBox::getCenter() const {
    const Vec3 p = sceneObject().position;
    return {(endPoint.x - p.x) * 0.5f + p.x, (endPoint.y - p.y) * 0.5f + p.y, 0};
}

Vec3 VistrelSnapBox::getExpandXLowerBound() const {
    return {sceneObject().position.x, getCenter().y, 0};
}

Vec3 VistrelSnapBox::getExpandXUpperBound() const {
    return {endPoint.x, getCenter().y, 0};
}

Vec3 VistrelSnapBox::getExpandYLowerBound() const {
    return {getCenter().x, sceneObject().position.y, 0};
}

Vec3 VistrelSnapBox::getExpandYUpperBound() const {
    return {getCenter().x, endPoint.y, 0};
}

void VistrelSnapBox::start() {
    auto camera = engine::OrthoCamera::main();
    if (!camera) {
        throw engine::MissingObjectError("snap box: the scene has no main camera");
    }
    auto found = camera->sceneObject().getComponent<Vistrel>();
    if (!found) {
        throw engine::MissingObjectError("snap box: the main camera carries no Vistrel");
    }
    maincam = found;
    // Copied once, so a follow target given to the camera later is not seen here. Without one,
    // update() tests the camera's own object.
    if (maincam->followTarget) {
        followTarget = maincam->followTarget;
    }
}

void VistrelSnapBox::update() {
    Vistrel& camera = *maincam;  // throws while the box has no camera
    const engine::SceneObject& subject = followTarget ? *followTarget : camera.sceneObject();
    const Vec3 p = subject.position;
    const Vec3 o = sceneObject().position;
    if (p.x > o.x && p.x < endPoint.x && p.y > o.y && p.y < endPoint.y) {
        camera.setSnapTarget(*this);
    }
}
