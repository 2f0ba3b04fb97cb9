/*
 * Detects double clicks by polling the button: a release arms the next press, and a press within
 * the delay moves the object and raises the zoom flags until stopAll() clears them.
 */
#include "scene/VistrelZoomTarget.h"

#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "engine/base/Errors.h"
#include "engine/view/Input.h"
#include "engine/view/OrthoCamera.h"

void VistrelZoomTarget::stopAll() {
    zoomComplete = true;
    zoomToMe = false;
}

void VistrelZoomTarget::update() {
    const bool held = engine::Input::buttonHeld(static_cast<int>(doubleClickTrigger));
    if (!lastMouseState && held) {
        onTriggereDown();
        lastMouseState = true;
    } else if (lastMouseState && !held) {
        doubleClickValid = true;
        lastMouseState = false;
    }
    // Time is counted from the last press, not the release. With a delay of 0.3, a second press
    // 0.25 seconds after the first counts; after 0.35 the click has already been disarmed here.
    lastClickTime += engine::GameTime::deltaTime();
    if (doubleClickValid && lastClickTime > doubleClickMaxDelay) {
        doubleClickValid = false;
    }
}

void VistrelZoomTarget::onTriggereDown() {
    if (doubleClickValid && lastClickTime <= doubleClickMaxDelay) {
        zoomComplete = false;
        zoomToMe = true;
        invokeLater("stopAll", 0.5f, [this] { stopAll(); });
        moveToMouseLoc();
    }
    lastClickTime = 0;
}

void VistrelZoomTarget::moveToMouseLoc() {
    auto camera = engine::OrthoCamera::main();
    if (!camera) {
        throw engine::MissingObjectError("zoom target: the scene has no main camera");
    }
    const engine::Vec3 p = camera->screenToWorld(engine::Input::pointerPosition());
    sceneObject().position = {p.x, p.y, p.z + 9};
}

void VistrelZoomTarget::onTriggerUp() {
    doubleClickValid = true;
}
