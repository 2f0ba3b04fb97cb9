/*
 * Moves and zooms an orthographic camera once per frame from user input, a followed object, snap
 * boxes, a rail or a scripted move. lateUpdate runs the enabled steps in turn, and they work on
 * the same object position and camera size, so a later step can override an earlier one. Calls
 * from outside mostly leave state behind, such as a snap target or a move duration, which the next
 * lateUpdate uses up. Some steps use the scene's main camera and others `cam`, which start fills
 * with the main camera when it is empty.
 */
#include "scene/Vistrel.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/base/Errors.h"
#include "engine/view/Input.h"
#include "engine/view/Screen.h"
#include "engine/view/TweenEngine.h"
#include "scene/CameraBounds.h"
#include "scene/VistrelDolly.h"
#include "scene/VistrelSnapBox.h"
#include "scene/VistrelWaypoint.h"
#include "scene/VistrelZoomTarget.h"

using engine::Vec3;

// Static, so these are shared by every Vistrel: the one that woke last is the instance, and there
// is one scripted move at a time.
engine::Ref<Vistrel> Vistrel::instance;
Vec3 Vistrel::moveToTargetPosition{0, 0, 0};
float Vistrel::moveToTargetDuration = 0;

namespace {
// Looks the camera up on each call, so a change of main camera is picked up, and throws instead of
// handing out a null reference.
engine::OrthoCamera& mainCamera() {
    auto camera = engine::OrthoCamera::main();
    if (!camera) {
        throw engine::MissingObjectError("the scene has no main camera");
    }
    return *camera;
}

// Keeps the fraction within 0 to 1: 0 stands still, 1 lands on the goal, and a larger speed such
// as 3 cannot overshoot it.
float lerpFraction(float speed) {
    return std::clamp(speed, 0.0f, 1.0f);
}
}  // namespace

void Vistrel::awake() {
    instance = engine::Ref<Vistrel>(this);
}

void Vistrel::start() {
    if (!cam) {
        cam = engine::OrthoCamera::main();
    }
}

void Vistrel::lateUpdate() {
    // The order is fixed: each step sees what the ones before did in this frame, and an error
    // ends the frame's update there.
    ++frameid;
    if (dragEnabled) {
        panControl();
    }
    // A boundary of 0 or less switches edge scrolling off.
    if (edgeBoundary >= 1) {
        edgeScroll();
    }
    if (zoomEnabled) {
        zoomControl();
    }
    // A snap box takes the place of following for this frame; pulling towards both would leave the
    // view between them.
    if (snapTarget) {
        conformToSnapTarget();
    } else if (followTarget) {
        follow();
    }
    if (DCTranslate || DCZoom) {
        zoomTarget();
    }
    if (clampCamera) {
        cameraClamp();
    }
    // Comes after the clamp, so the rail has the last word on x and y unless a scripted move is
    // running.
    if (dollyRail) {
        stickToDollyRail();
    }
    if (moveToTargetDuration > 0) {
        scriptedMove();
        // Subtracted after the move, so the frame that uses up the time still moves. With 0.02 s
        // left and frames of 0.016 s, two more moves follow.
        moveToTargetDuration -= engine::GameTime::deltaTime();
    }
}

// Only stores the goal and the time; lateUpdate does the moving. The size change is a separate
// tween with its own length, and a new call replaces a move still under way.
void Vistrel::moveToTarget(Vec3 target, float duration, bool toPlant) {
    moveToTargetPosition = target;
    moveToTargetDuration = duration;
    tweenCamSize(toPlant ? 6.0f : 8.0f);
}

void Vistrel::zoomToPlant() {
    tweenCamSize(6);
}

void Vistrel::zoomToDefault() {
    tweenCamSize(8);
}

void Vistrel::tweenCamSize(float to) {
    // The tween's functions keep their own copy of this reference, so assigning another camera to
    // `cam` later does not redirect a running tween.
    engine::Ref<engine::OrthoCamera> camera = cam;
    if (!camera) {
        throw engine::MissingObjectError("Vistrel: no camera to zoom");
    }
    engine::TweenEngine::current().floatTo(
        engine::Ref<engine::Object>(camera.get()), [camera] { return camera->orthographicSize; },
        [camera](float v) { camera->orthographicSize = v; }, to, 1.0f);
}

void Vistrel::panControl() {
    engine::SceneObject& self = sceneObject();
    if (keyboardInput) {
        float kx = -(engine::Input::axis("Horizontal") * dragSpeed);
        float ky = -(engine::Input::axis("Vertical") * dragSpeed);
        // Scaling by the view size keeps the movement in proportion to what is visible: at size 8
        // the same input moves twice as far as at size 4.
        if (linkedZoomDrag) {
            const float size = mainCamera().orthographicSize;
            kx *= size;
            ky *= size;
        }
        if (inverseKeyboard) {
            kx = -kx;
            ky = -ky;
        }
        self.translateLocal({kx, ky, 0});
    }
    if (engine::Input::buttonHeld(static_cast<int>(mouseButton))) {
        // Unlike the keyboard values, these are not negated, and inverseKeyboard does not touch
        // them.
        float px = engine::Input::axis("Mouse X") * dragSpeed;
        float py = engine::Input::axis("Mouse Y") * dragSpeed;
        if (linkedZoomDrag) {
            const float size = mainCamera().orthographicSize;
            px *= size;
            py *= size;
        }
        self.translateLocal({px, py, 0});
    }
}

void Vistrel::edgeScroll() {
    const Vec3 pointer = engine::Input::pointerPosition();
    const float step = engine::GameTime::deltaTime() * edgeSpeed;
    const float border = static_cast<float>(edgeBoundary);
    float dx = 0;
    if (pointer.x >= static_cast<float>(engine::Screen::width() - edgeBoundary)) {
        dx = step;
    }
    // Tested after the right edge, so the left one wins where the two strips overlap. With a width
    // of 100 and a boundary of 10, x from 90 scrolls right and x up to 10 scrolls left; a pointer
    // beyond the window counts too.
    if (pointer.x <= border) {
        dx = -step;
    }
    float dy = 0;
    if (pointer.y >= static_cast<float>(engine::Screen::height() - edgeBoundary)) {
        dy = step;
    }
    if (pointer.y <= border) {
        dy = -step;
    }
    sceneObject().translateLocal({dx, dy, 0});
}

void Vistrel::zoomControl() {
    const float w = engine::Input::axis("Mouse ScrollWheel");
    engine::OrthoCamera& camera = mainCamera();
    if (zoomToMouse) {
        const Vec3 p = camera.screenToWorld(engine::Input::pointerPosition());
        // Scrolling up shrinks the size, which zooms in. The test only asks whether there is room
        // left, and the clamp trims the overshoot: with minZoom 3, size 4 and step 2 give 2, then
        // 3.
        if (w > 0 && minZoom < camera.orthographicSize) {
            ZoomOrthoCamera(p, zoomStepSize);
        }
        if (w < 0 && maxZoom > camera.orthographicSize) {
            ZoomOrthoCamera(p, -zoomStepSize);
        }
    } else {
        if (w > 0 && minZoom < camera.orthographicSize) {
            camera.orthographicSize -= zoomStepSize;
        }
        if (w < 0 && maxZoom > camera.orthographicSize) {
            camera.orthographicSize += zoomStepSize;
        }
    }
    clampZoom();
}

void Vistrel::ZoomOrthoCamera(Vec3 zoomTowards, float amount) {
    engine::OrthoCamera& camera = mainCamera();
    const float size = camera.orthographicSize;
    // A size of 0 or less (reachable when the game sets minZoom that low) gives no finite
    // fraction; the camera then only changes size instead of moving to an infinite point.
    if (size > 0) {
        // Moving by this share keeps the chosen point at the same place on the screen. With size 8
        // and amount 2 the share is 0.25: a point 4 units from the centre ends 3 away, and 3/6
        // equals 4/8. A negative amount moves the camera away from the point.
        const float f = (1 / size) * amount;
        engine::SceneObject& self = sceneObject();
        self.position = self.position + (zoomTowards - self.position) * f;
    }
    camera.orthographicSize = size - amount;
    clampZoom();
}

void Vistrel::clampZoom() {
    engine::OrthoCamera& camera = mainCamera();
    if (camera.orthographicSize < minZoom) {
        camera.orthographicSize = minZoom;
    } else if (camera.orthographicSize > maxZoom) {
        camera.orthographicSize = maxZoom;
    }
}

// Covers a fixed share of the remaining way each frame, so the camera slows as it nears the goal.
// With a fraction of 0.5, a gap of 8 becomes 4, then 2.
void Vistrel::follow() {
    const float t = lerpFraction(lerpSpeed);
    engine::SceneObject& self = sceneObject();
    const Vec3 goal = followTarget->position + offset;
    self.position = self.position + (goal - self.position) * t;
}

void Vistrel::scriptedMove() {
    const float t = lerpFraction(lerpSpeed);
    engine::SceneObject& self = sceneObject();
    const Vec3 goal = moveToTargetPosition + offset;
    self.position = self.position + (goal - self.position) * t;
}

void Vistrel::doTouchControls() {}

// Bounds.

void Vistrel::zoomInStep() {
    mainCamera().orthographicSize -= zoomStepSize;
    clampZoom();
}

// Needs `cam` to be set. Measures the view's corners once, then shifts the object back inside or
// zooms in a step; the corners are not measured again, so the effect of either shows in the next
// frame's call.
void Vistrel::cameraClamp() {
    engine::OrthoCamera& view = *cam;
    // The depth is taken from this component's own object, which need not carry `cam`.
    const float depth = -sceneObject().position.z;
    tr = view.screenToWorld(
        {static_cast<float>(view.pixelWidth()), static_cast<float>(view.pixelHeight()), depth});
    bl = view.screenToWorld({0, 0, depth});
    if (!bounds) {
        engine::Log::info("Clamp Camera Enabled but no Bounds has been set.");
        return;
    }
    const float maxX = bounds->pointa.x;
    const float maxY = bounds->pointa.y;
    const float minX = bounds->sceneObject().position.x;
    const float minY = bounds->sceneObject().position.y;
    engine::SceneObject& self = sceneObject();

    // Both sides stick out, so the view is wider than the bounds and no shift can fit it; only a
    // smaller size helps.
    if (tr.x > maxX && bl.x < minX) {
        engine::Log::info("User tried to zoom out past x axis bounds - locked to bounds");
        zoomInStep();
    }
    if (tr.y > maxY && bl.y < minY) {
        engine::Log::info("User tried to zoom out past y axis bounds - locked to bounds");
        zoomInStep();
    }
    bool right = false, top = false, left = false, bottom = false;
    if (tr.x > maxX) {
        // The last call pushed the view right, off the left bound, and now it crosses the right
        // one. Shifting back would bounce it between the two every frame, so it zooms in instead.
        if (lfxmin) {
            zoomInStep();
        } else {
            // With a right bound of 20 and the view's edge at 21.5, the object moves by -1.5.
            self.position.x += maxX - tr.x;
            right = true;
        }
    }
    if (tr.y > maxY) {
        if (lfymin) {
            zoomInStep();
        } else {
            self.position.y += maxY - tr.y;
            top = true;
        }
    }
    if (bl.x < minX) {
        if (lfxmax) {
            zoomInStep();
        } else {
            self.position.x += minX - bl.x;
            left = true;
        }
    }
    if (bl.y < minY) {
        if (lfymax) {
            zoomInStep();
        } else {
            self.position.y += minY - bl.y;
            bottom = true;
        }
    }
    // Each flag names the bound that caused a shift in this call, for the next call to compare
    // with the opposite side. A side that zoomed instead leaves its flag false.
    lfxmax = right;
    lfxmin = left;
    lfymax = top;
    lfymin = bottom;
}

// Keeps bounds that are already set. The new rectangle runs from the object's position (0, 0) to
// (20, 20).
void Vistrel::addCameraBounds() {
    if (bounds) {
        return;
    }
    auto object = engine::Player::current().scenes().createObject("CameraBounds");
    object->position = {0, 0, 0};
    auto added = object->addComponent<CameraBounds>();
    added->pointa = {20, 20, 0};
    added->guiColour = {0, 0, 1, 0.1f};
    bounds = added;
}

// Snap boxes.

void Vistrel::setSnapTarget(VistrelSnapBox& sb) {
    // Only a strictly higher priority replaces the current box, so among equals the first to ask
    // keeps the frame.
    if (!snapTarget || sb.priority > snapTarget->priority) {
        snapTarget = engine::Ref<VistrelSnapBox>(&sb);
    }
}

void Vistrel::conformToSnapTarget() {
    const Vec3 c = snapTarget->getCenter();
    engine::SceneObject& self = sceneObject();
    // Goes half of the remaining way each frame, from 0 towards 8 as 4, 6, 7. The depth is left
    // alone.
    self.position.x = self.position.x + (c.x - self.position.x) * 0.5f;
    self.position.y = self.position.y + (c.y - self.position.y) * 0.5f;
    expandToZoomTarget();
    // Cleared after expandToZoomTarget, which still reads it. A box must therefore ask again for
    // each frame in which it wants to hold the camera.
    snapTarget = {};
}

void Vistrel::expandToZoomTarget() {
    if (!snapTarget) {
        return;
    }
    const VistrelSnapBox& box = *snapTarget;
    engine::OrthoCamera& camera = mainCamera();
    const float s = box.zoomSpeed;
    const Vec3 centre = box.getCenter();
    // Functions rather than values, because each test below must see the size the one before it
    // may have changed. In viewport terms 0 to 1 spans the screen.
    const auto vx = [&] { return camera.worldToViewport({box.endPoint.x, centre.y, 0}).x; };
    const auto vy = [&] { return camera.worldToViewport({centre.x, box.endPoint.y, 0}).y; };
    using Mode = VistrelSnapBox::Mode;
    const Mode m = box.expandMode;
    // Contracting zooms in until the box's end point lies just outside the view, expanding zooms
    // out until it lies just inside. In BOTHX an end point at 1.0 meets both tests, so the size
    // drops by s and grows back, and the view rests.
    if ((m == Mode::CONTRACTX || m == Mode::BOTHX) && vx() < 1.049f) {
        camera.orthographicSize -= s;
    }
    if ((m == Mode::CONTRACTY || m == Mode::BOTHY) && vy() < 1.049f) {
        camera.orthographicSize -= s;
    }
    if ((m == Mode::EXPANDX || m == Mode::BOTHX) && vx() > 0.95f) {
        camera.orthographicSize += s;
    }
    if ((m == Mode::EXPANDY || m == Mode::BOTHY) && vy() > 0.95f) {
        camera.orthographicSize += s;
    }
}

// Double-click zoom target.

void Vistrel::zoomTarget() {
    // Either double-click option needs the target object; throwing here also skips the later steps
    // of this frame's lateUpdate.
    if (!ztTarget) {
        throw engine::MissingObjectError(
            "No VistrelZoomTarget object. Please add one to your scene from the prefab folder, "
            "create an object with the VistrelZoomTarget script or turn off Double Click zoom "
            "actions");
    }
    VistrelZoomTarget& target = *ztTarget;
    if (target.zoomToMe && DCTranslate) {
        const Vec3 t = target.sceneObject().position;
        // Takes the depth from the offset, so the camera does not travel into the target's own
        // plane.
        const Vec3 g{t.x, t.y, offset.z};
        engine::SceneObject& self = sceneObject();
        self.position = self.position + (g - self.position) * 0.3f;
        // Each step leaves 0.7 of the way, so the approach would trail on in ever smaller steps;
        // within 0.2 units it counts as arrived.
        if ((g - self.position).length() < 0.2f) {
            target.zoomToMe = false;
        }
    }
    if (DCZoom && !target.zoomComplete) {
        const float goal = DCZoomedOut ? DCZoomTargetIn : DCZoomTargetOut;
        engine::OrthoCamera& camera = mainCamera();
        camera.orthographicSize = goal + (camera.orthographicSize - goal) * 0.1f;
        // The exact comparison can succeed because the gap shrinks tenfold each frame, 3 to 0.3 to
        // 0.03, until rounding swallows it. Flipping DCZoomedOut then makes the next zoom go the
        // other way.
        if (camera.orthographicSize == goal) {
            target.zoomComplete = true;
            DCZoomedOut = !DCZoomedOut;
        }
    }
}

void Vistrel::addZoomTarget() {
    if (ztTarget) {
        return;
    }
    auto object = engine::Player::current().scenes().createObject("VistrelZoomTarget");
    object->position = {0, 0, 0};
    ztTarget = object->addComponent<VistrelZoomTarget>();
}

// Dolly rail.

void Vistrel::stickToDollyRail() {
    if (!dollyRail || !followTarget) {
        return;
    }
    // The rail is asked for the place belonging to the followed object, not to the camera. The
    // camera jumps there without easing and keeps its own depth.
    const Vec3 p = dollyRail->getPositionOnTrack(followTarget->position);
    engine::SceneObject& self = sceneObject();
    self.position = {p.x, p.y, self.position.z};
}

void Vistrel::addCameraDolly() {
    if (dollyRail) {
        return;
    }
    auto object = engine::Player::current().scenes().createObject("Dolly");
    object->position = {0, 0, 0};
    auto rail = object->addComponent<VistrelDolly>();
    auto first = std::make_shared<VistrelWaypoint>();
    auto second = std::make_shared<VistrelWaypoint>();
    first->position = {0, 0, 0};
    second->position = {1, 0, 0};
    // Matches the second waypoint's position, so the new rail starts as one straight piece from
    // (0, 0) to (1, 0).
    first->endPosition = {1, 0, 0};
    rail->allWaypoints = VistrelDolly::Waypoints{first, second};
    dollyRail = rail;
}
