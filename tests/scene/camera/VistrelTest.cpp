/*
 * Exercises the steps of a Vistrel's frame: pans by drag, keys and screen edge, the wheel zoom
 * with its limits, the follow, the bounds clamp and the glide begun by moveToTarget. Input is set
 * first, then a frame runs the steps in a fixed order; an exception in one of them is logged and
 * ends the rest of that frame. The glide's duration and target are static and so shared between
 * cameras. Size tweens act on cam, which start fills in the first frame, so tests that call them
 * run a frame beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Errors.h"
#include "engine/view/Input.h"
#include "engine/view/Screen.h"
#include "engine/view/TweenEngine.h"
#include "scene/CameraBounds.h"
#include "scene/Vistrel.h"
#include "tests/scene/camera/CameraFixture.h"
#include "tests/support/CaseName.h"

namespace {

using cameratest::CameraFixture;
using cameratest::expectVec;
using engine::Input;
using engine::Vec3;

class VistrelTest : public CameraFixture {};

// instance is set as soon as the component is added, but cam only by start in the first frame.
TEST_F(VistrelTest, WakingSetsInstanceAndStartFillsTheCamera) {
    EXPECT_TRUE(Vistrel::instance == camera);
    EXPECT_FALSE(camera->cam);
    frame();
    EXPECT_TRUE(camera->cam == ortho);
    EXPECT_EQ(camera->getFrameId(), 1);

    auto other = player->scenes().createObject("other")->addComponent<Vistrel>();
    EXPECT_TRUE(Vistrel::instance == other) << "the one that woke last";
}

struct PanCase {
    const char* name;
    bool keyboard;
    bool inverse;
    bool linked;
    bool held;
    float horizontal, vertical, mouseX, mouseY;
    Vec3 expected;
};

class VistrelPanTest : public CameraFixture, public ::testing::WithParamInterface<PanCase> {};

// A linked pan scales with the size: mouse 1 x -0.06 x 8 = -0.48. Keys use the opposite sign
// unless inverted, so a key and a drag of 1 cancel, while key 1 and drag 0.5 leave 0.48 - 0.24 =
// 0.24.
TEST_P(VistrelPanTest, MovesByAxesTimesDragSpeed) {
    const PanCase& c = GetParam();
    camera->keyboardInput = c.keyboard;
    camera->inverseKeyboard = c.inverse;
    camera->linkedZoomDrag = c.linked;
    Input::setAxis("Horizontal", c.horizontal);
    Input::setAxis("Vertical", c.vertical);
    Input::setAxis("Mouse X", c.mouseX);
    Input::setAxis("Mouse Y", c.mouseY);
    Input::setButtonHeld(0, c.held);
    frame(0.5f);  // pans ignore the frame time
    expectVec(position(), Vec3{0, 0, -10} + c.expected);
}

// dragSpeed -0.06 and size 8 throughout.
INSTANTIATE_TEST_SUITE_P(
    Cases, VistrelPanTest,
    ::testing::Values(
        PanCase{"DragMovesAgainstThePointer",
                false,
                false,
                true,
                true,
                0,
                0,
                1,
                -2,
                {-0.48f, 0.96f, 0}},
        PanCase{"DragUnlinked", false, false, false, true, 0, 0, 1, -2, {-0.06f, 0.12f, 0}},
        PanCase{"NoButtonNoDrag", false, false, true, false, 0, 0, 1, -2, {0, 0, 0}},
        PanCase{"KeyboardOffIgnoresKeys", false, false, true, false, 1, 1, 0, 0, {0, 0, 0}},
        PanCase{"KeyboardFollowsTheKey", true, false, true, false, 1, -1, 0, 0, {0.48f, -0.48f, 0}},
        PanCase{"KeyboardInverse", true, true, true, false, 1, -1, 0, 0, {-0.48f, 0.48f, 0}},
        PanCase{"KeyboardUnlinked", true, false, false, false, 1, 0, 0, 0, {0.06f, 0, 0}},
        PanCase{"BothAddUp", true, false, true, true, 1, 0, 1, 0, {0, 0, 0}},
        PanCase{"BothAddUpUnequal", true, false, true, true, 0, 1, 0, 0.5f, {0, 0.24f, 0}}),
    quilltest::CaseName{});

// Button 0 is held throughout but no longer chosen, so the camera moves only once button 2 is
// down.
TEST_F(VistrelTest, PanFollowsTheChosenButtonAndTheObjectsAxes) {
    camera->mouseButton = Vistrel::MouseButton::Middle;
    Input::setAxis("Mouse X", 1);
    Input::setButtonHeld(0, true);
    frame();
    expectVec(position(), {0, 0, -10});
    Input::setButtonHeld(2, true);
    cameraObject->localEulerAngles = {0, 0, 90};
    frame();
    expectVec(position(), {0, -0.48f, -10});  // moved along its own x axis, turned to world -y
}

// dragEnabled governs the keyboard pan too, even with keyboardInput on.
TEST_F(VistrelTest, DragDisabledSkipsBothPans) {
    camera->dragEnabled = false;
    camera->keyboardInput = true;
    Input::setAxis("Horizontal", 1);
    Input::setAxis("Mouse X", 1);
    Input::setButtonHeld(0, true);
    frame();
    expectVec(position(), {0, 0, -10});
}

struct EdgeCase {
    const char* name;
    int width, height, boundary;
    float px, py;
    float dx, dy;  // in units of frame time x edgeSpeed
};

class VistrelEdgeTest : public CameraFixture, public ::testing::WithParamInterface<EdgeCase> {};

// A frame of 0.25 s at speed 2 moves 0.5 units, so scrolling, unlike the pans, depends on the
// frame time.
TEST_P(VistrelEdgeTest, ScrollsAtTheBorders) {
    const EdgeCase& c = GetParam();
    engine::Screen::setSize(c.width, c.height);
    camera->edgeBoundary = c.boundary;
    camera->edgeSpeed = 2;
    Input::setPointerPosition({c.px, c.py});
    frame(0.25f);
    expectVec(position(), {c.dx * 0.5f, c.dy * 0.5f, -10});
}

// The borders begin at 20 and at 1000 - 20 = 980, both included. On a 30 pixel screen a pointer at
// 15 is below 20 and also above 30 - 20 = 10; left and down then win. A boundary of zero or less
// turns scrolling off.
INSTANTIATE_TEST_SUITE_P(
    Cases, VistrelEdgeTest,
    ::testing::Values(EdgeCase{"Centre", 1000, 500, 20, 500, 250, 0, 0},
                      EdgeCase{"Right", 1000, 500, 20, 990, 250, 1, 0},
                      EdgeCase{"RightBoundIncluded", 1000, 500, 20, 980, 250, 1, 0},
                      EdgeCase{"JustInsideRight", 1000, 500, 20, 979.5f, 250, 0, 0},
                      EdgeCase{"LeftBoundIncluded", 1000, 500, 20, 20, 250, -1, 0},
                      EdgeCase{"TopLeftCorner", 1000, 500, 20, 5, 495, -1, 1},
                      EdgeCase{"Bottom", 1000, 500, 20, 500, 0, 0, -1},
                      EdgeCase{"NarrowScreenLeftAndDownWin", 30, 30, 20, 15, 15, -1, -1},
                      EdgeCase{"BoundaryZeroIsOff", 1000, 500, 0, 0, 0, 0, 0},
                      EdgeCase{"NegativeBoundaryIsOff", 1000, 500, -5, 0, 0, 0, 0}),
    quilltest::CaseName{});

struct WheelCase {
    const char* name;
    float size, wheel, expected;
};

class VistrelWheelTest : public CameraFixture, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(VistrelWheelTest, OneStepPerFrameWithinTheClamps) {
    const WheelCase& c = GetParam();
    ortho->orthographicSize = c.size;
    Input::setAxis("Mouse ScrollWheel", c.wheel);
    frame();
    EXPECT_FLOAT_EQ(size(), c.expected);
    expectVec(position(), {0, 0, -10});  // zooms about the centre
}

// minZoom 0.5, maxZoom 10, zoomStepSize 0.5.
INSTANTIATE_TEST_SUITE_P(Cases, VistrelWheelTest,
                         ::testing::Values(WheelCase{"In", 8, 0.1f, 7.5f},
                                           WheelCase{"OnlyTheSignCounts", 8, 3, 7.5f},
                                           WheelCase{"Out", 8, -0.1f, 8.5f},
                                           WheelCase{"Still", 8, 0, 8},
                                           WheelCase{"AtMinZoom", 0.5f, 1, 0.5f},
                                           WheelCase{"PastMinZoomClamped", 0.7f, 1, 0.5f},
                                           WheelCase{"AtMaxZoom", 10, -1, 10},
                                           WheelCase{"PastMaxZoomClamped", 9.8f, -1, 10},
                                           WheelCase{"StillSizeOutsideIsClamped", 12, 0, 10}),
                         quilltest::CaseName{});

// With the clamps crossed (minZoom above maxZoom), a wheel-in at minZoom takes no step and the
// clamp to maxZoom wins, towards the pointer or not.
TEST_F(VistrelTest, WheelInAtMinZoomAboveMaxZoomEndsAtMaxZoom) {
    // A step from 6 to 5.5 would fall below minZoom and be raised to 6 again, so ending at 4 shows
    // that no step was taken. The size is set inside the loop because the first round leaves it at
    // 4.
    for (const bool towardsPointer : {false, true}) {
        SCOPED_TRACE(towardsPointer ? "towards the pointer" : "about the centre");
        camera->zoomToMouse = towardsPointer;
        camera->minZoom = 6;
        camera->maxZoom = 4;
        ortho->orthographicSize = 6;
        Input::setAxis("Mouse ScrollWheel", 1);
        frame();
        EXPECT_FLOAT_EQ(size(), 4);
        expectVec(position(), {0, 0, -10});
    }
}

// With zoomEnabled off the limits are skipped as well, so 12 stays above maxZoom 10.
TEST_F(VistrelTest, WheelOffLeavesTheSize) {
    camera->zoomEnabled = false;
    ortho->orthographicSize = 12;
    Input::setAxis("Mouse ScrollWheel", 1);
    frame();
    EXPECT_FLOAT_EQ(size(), 12);
}

// Moving the camera by step / size of its distance to the pointer's world point keeps that point
// fixed on screen: 0.5 / 8 of (16, 8) is (1, 0.5).
TEST_F(VistrelTest, ZoomTowardsThePointerKeepsThePointUnderIt) {
    camera->zoomToMouse = true;
    // The pointer sits in the corner, where edge scrolling would otherwise move the camera as
    // well.
    camera->edgeBoundary = 0;
    Input::setPointerPosition({1000, 500});  // world (16, 8) at size 8
    Input::setAxis("Mouse ScrollWheel", 1);
    frame();
    EXPECT_FLOAT_EQ(size(), 7.5f);
    expectVec(position(), {1, 0.5f, -10});  // one sixteenth of the way
    expectVec(ortho->screenToWorld({1000, 500, 0}), {16, 8, -10});

    Input::setAxis("Mouse ScrollWheel", -1);
    frame();
    EXPECT_FLOAT_EQ(size(), 8);
    expectVec(ortho->screenToWorld({1000, 500, 0}), {16, 8, -10});
}

// The share step / size has no finite value at size 0, so the position must stay as it is while
// the size still grows by one step.
TEST_F(VistrelTest, ZoomTowardsThePointerFromSizeZeroStaysFinite) {
    camera->zoomToMouse = true;
    camera->minZoom = 0;
    ortho->orthographicSize = 0;
    Input::setAxis("Mouse ScrollWheel", -1);
    frame();
    EXPECT_FLOAT_EQ(size(), 0.5f);
    EXPECT_TRUE(std::isfinite(position().x) && std::isfinite(position().y));
    expectVec(position(), {0, 0, -10});
}

// The minimum is tested first, and the maximum only if that test did not act: 4 rises to 5 and is
// left there although it exceeds 3, while 6 passes the first test and drops to 3.
TEST_F(VistrelTest, MinAboveMaxResolvesByTheOrderOfTheTests) {
    camera->zoomEnabled = true;
    camera->minZoom = 5;
    camera->maxZoom = 3;
    ortho->orthographicSize = 4;
    frame();
    EXPECT_FLOAT_EQ(size(), 5) << "below min becomes min";
    ortho->orthographicSize = 6;
    frame();
    EXPECT_FLOAT_EQ(size(), 3) << "otherwise above max becomes max";
}

struct FollowCase {
    const char* name;
    float lerp;
    Vec3 expected;
};

class VistrelFollowTest : public CameraFixture, public ::testing::WithParamInterface<FollowCase> {};

// The fraction is limited to 0 to 1 and ignores the frame time: 0.5 covers half the way to (4, 2),
// 2 acts as 1 and -1 as 0.
TEST_P(VistrelFollowTest, CoversTheClampedFractionPerFrame) {
    auto target = player->scenes().createObject("target");
    target->position = {4, 2, 0};
    camera->followTarget = target;
    camera->offset = {0, 0, -10};
    camera->lerpSpeed = GetParam().lerp;
    frame(0.5f);
    expectVec(position(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, VistrelFollowTest,
                         ::testing::Values(FollowCase{"Half", 0.5f, {2, 1, -10}},
                                           FollowCase{"AboveOneJumps", 2, {4, 2, -10}},
                                           FollowCase{"NegativeStays", -1, {0, 0, -10}}),
                         quilltest::CaseName{});

TEST_F(VistrelTest, FollowStopsWhenTheTargetIsDestroyed) {
    auto target = player->scenes().createObject("target");
    target->position = {4, 0, -10};
    camera->followTarget = target;
    frame();
    expectVec(position(), {2, 0, -10});
    // The reference turns empty, so the follow step is skipped instead of heading for the old
    // position.
    engine::destroy(*target);
    frame();
    expectVec(position(), {2, 0, -10});
}

// Each frame covers 0.2 of what is left, z included, so after 60 frames about 10 x 0.8^60 remains,
// far below the tolerance. Sixty subtractions of 1/60 may not reach exactly zero, hence 60 or 61
// moving frames.
TEST_F(VistrelTest, MoveToTargetGlidesForItsDurationAndTweensTheSize) {
    camera->lerpSpeed = 0.2f;
    frame();  // start: fills cam
    camera->moveToTarget({10, 4, 0});
    EXPECT_FLOAT_EQ(Vistrel::moveToTargetDuration, 1);
    int moving = 0;
    for (int i = 0; i < 120; ++i) {
        const Vec3 before = position();
        frame();
        moving += !(position() == before);
    }
    EXPECT_GE(moving, 60);
    EXPECT_LE(moving, 61) << "about one second of frames";
    expectVec(position(), {10, 4, 0}, 1e-3f);
    EXPECT_LE(Vistrel::moveToTargetDuration, 0);
    EXPECT_FLOAT_EQ(size(), 8);
}

// The third argument makes 6 the goal size, the same as zoomToPlant; without it the goal is 8. A
// duration of 0 leaves no time to glide, but the tween still runs.
TEST_F(VistrelTest, MoveToTargetWithZeroDurationOnlyTweensTheSize) {
    ortho->orthographicSize = 3;
    frame();
    camera->moveToTarget({10, 4, 0}, 0, true);
    frame();
    EXPECT_GT(size(), 3);
    player.frames(70);
    expectVec(position(), {0, 0, -10});
    EXPECT_FLOAT_EQ(size(), 6);
}

// 61 frames are just over one second, so rounding in the summed frame times cannot leave the tween
// short.
TEST_F(VistrelTest, ZoomToPlantAndDefaultTweenOverOneSecond) {
    frame();
    camera->zoomToPlant();
    player.frames(30);
    EXPECT_GT(size(), 6);
    EXPECT_LT(size(), 8);
    player.frames(31);
    EXPECT_FLOAT_EQ(size(), 6);
    camera->zoomToDefault();
    player.frames(61);
    EXPECT_FLOAT_EQ(size(), 8);
    expectVec(position(), {0, 0, -10});
}

// No frame has run, so cam is still unset, and the exception reaches the caller directly.
TEST_F(VistrelTest, TweenWithoutCameraFails) {
    EXPECT_THROW(camera->zoomToPlant(), engine::MissingObjectError);
}

// The duration falls by the frame time even when nothing moves: 4 x 0.125 = 0.5.
TEST_F(VistrelTest, ZeroLerpStopsTheGlideWhileTheTimeRunsDown) {
    frame();
    camera->lerpSpeed = 0;
    camera->moveToTarget({10, 4, 0}, 0.5f);
    player.frames(4, 0.125f);
    expectVec(position(), {0, 0, -10});
    EXPECT_FLOAT_EQ(Vistrel::moveToTargetDuration, 0);
}

// Each camera takes the frame time off the shared duration: three frames use 3 x 2 x 0.125 = 0.75,
// and the fourth uses the remaining 0.25.
TEST_F(VistrelTest, TwoCamerasBothGlideAndUseUpTheTimeTwiceAsFast) {
    auto second = player->scenes().createObject("second");
    auto other = second->addComponent<Vistrel>();
    other->DCTranslate = other->DCZoom = other->clampCamera = false;
    frame(0.125f);
    camera->lerpSpeed = other->lerpSpeed = 1;
    camera->moveToTarget({3, 3, 0});
    player.frames(3, 0.125f);
    EXPECT_FLOAT_EQ(Vistrel::moveToTargetDuration, 0.25f);
    expectVec(position(), {3, 3, 0});
    expectVec(second->position, {3, 3, 0});
    frame(0.125f);
    EXPECT_FLOAT_EQ(Vistrel::moveToTargetDuration, 0) << "ended after half the second";
}

// With DCTranslate on and no VistrelZoomTarget in the scene, that step throws before the clamp and
// the glide are reached. The duration therefore stays at 1, and the message appears once for the
// first frame and once for each of the three after it.
TEST_F(VistrelTest, MissingZoomTargetStopsTheLaterStepsEveryFrame) {
    quilltest::LogCapture log;
    auto boundsObject = player->scenes().createObject("bounds");
    auto bounds = boundsObject->addComponent<CameraBounds>();
    bounds->pointa = {100, 100, 0};
    camera->bounds = bounds;
    camera->clampCamera = true;
    camera->DCTranslate = true;
    frame();
    camera->moveToTarget({10, 4, 0});
    player.frames(3);
    expectVec(position(), {0, 0, -10});  // neither clamp nor glide ran
    EXPECT_FLOAT_EQ(Vistrel::moveToTargetDuration, 1);
    const std::string message =
        "Vistrel late update: No VistrelZoomTarget object. Please add one to your scene from the "
        "prefab folder, create an object with the VistrelZoomTarget script or turn off Double "
        "Click zoom actions";
    EXPECT_EQ(log.count(message), 4u);

    // Turning the failing step off lets the clamp and the waiting glide run in the next frame, in
    // that order.
    camera->DCTranslate = false;
    frame();
    // Clamped from (0, 0) to (16, 8), then half way to the glide's target.
    expectVec(position(), {13, 6, -5});
    EXPECT_LT(Vistrel::moveToTargetDuration, 1);
}

// The follow would have moved the camera to x = 2; the unchanged position and the single message
// show that the wheel step ended the frame before it.
TEST_F(VistrelTest, WithoutAMainCameraTheFrameFailsAtTheFirstStepNeedingIt) {
    quilltest::LogCapture log;
    auto target = player->scenes().createObject("target");
    target->position = {4, 0, -10};
    camera->followTarget = target;
    ortho->setEnabled(false);
    Input::setAxis("Mouse ScrollWheel", 1);
    frame();
    expectVec(position(), {0, 0, -10});  // the wheel step failed before the follow
    EXPECT_EQ(log.count("Vistrel late update: the scene has no main camera"), 1u);
}

}  // namespace
