#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Vec.h"
#include "engine/view/OrthoCamera.h"

class CameraBounds;
class VistrelDolly;
class VistrelSnapBox;
class VistrelZoomTarget;

// The drag-and-zoom 2D camera behaviour. It sits on the main camera's object, moves that object
// and changes the main camera's size, all in one late update of fixed steps.
class Vistrel : public engine::Component {
public:
    enum class MouseButton : int { Left = 0, Middle = 2, Right = 1 };

    // The camera component that woke last; the game code reaches the camera through it.
    static engine::Ref<Vistrel> instance;

    engine::Ref<engine::OrthoCamera> cam;
    bool dragEnabled = true;
    MouseButton mouseButton = MouseButton::Left;
    float dragSpeed = -0.06f;
    engine::Ref<VistrelZoomTarget> ztTarget;
    bool DCTranslate = true;
    bool DCZoom = true;
    float DCZoomTargetIn = 4;
    float DCZoomTranslateSpeed = 0.5f;
    float DCZoomTargetOut = 10;
    float DCZoomSpeed = 0.5f;

private:
    bool DCZoomedOut = true;

public:
    int edgeBoundary = 20;
    float edgeSpeed = 1;
    bool keyboardInput = false;
    bool inverseKeyboard = false;
    bool touchEnabled = false;
    float touchDragSpeed = -0.03f;
    bool zoomEnabled = true;
    bool linkedZoomDrag = true;
    float maxZoom = 10;
    float minZoom = 0.5f;
    float zoomStepSize = 0.5f;
    bool zoomToMouse = false;
    engine::Ref<engine::SceneObject> followTarget;
    float lerpSpeed = 0.5f;
    engine::Vec3 offset{0, 0, 0};
    bool clampCamera = true;
    engine::Ref<CameraBounds> bounds;
    engine::Ref<VistrelDolly> dollyRail;

private:
    engine::Vec3 bl{0, 0, 0};
    engine::Vec3 tr{0, 0, 0};
    engine::Vec2 touchOrigin{-1, -1};

public:
    engine::Ref<VistrelSnapBox> snapTarget;

private:
    int frameid = 0;
    bool lfxmax = false;
    bool lfxmin = false;
    bool lfymax = false;
    bool lfymin = false;

public:
    // The scripted move, shared by every camera component.
    static engine::Vec3 moveToTargetPosition;
    static float moveToTargetDuration;

    // Glides to `target` (plus `offset`) for `duration` seconds and tweens `cam`'s size to 6
    // (`toPlant`) or 8 over one second.
    void moveToTarget(engine::Vec3 target, float duration = 1, bool toPlant = false);
    void zoomToPlant();
    void zoomToDefault();

    void panControl();
    void zoomControl();
    void doTouchControls();

    // Offers a snap box for this frame; the higher priority wins, ties keep the first offer.
    void setSnapTarget(VistrelSnapBox& sb);
    void conformToSnapTarget();
    void stickToDollyRail();

    void addCameraBounds();
    void addZoomTarget();
    void addCameraDolly();

    // Read-only views of the private state, for tools and tests.
    bool getDCZoomedOut() const { return DCZoomedOut; }
    engine::Vec3 getBottomLeft() const { return bl; }
    engine::Vec3 getTopRight() const { return tr; }
    int getFrameId() const { return frameid; }
    bool getLfxmax() const { return lfxmax; }
    bool getLfxmin() const { return lfxmin; }
    bool getLfymax() const { return lfymax; }
    bool getLfymin() const { return lfymin; }

protected:
    void awake() override;
    void start() override;
    void lateUpdate() override;

private:
    void edgeScroll();
    void clampZoom();
    void ZoomOrthoCamera(engine::Vec3 zoomTowards, float amount);
    void cameraClamp();
    void expandToZoomTarget();
    void zoomTarget();

    void follow();
    void scriptedMove();
    void zoomInStep();
    void tweenCamSize(float to);
};
