#include <gtest/gtest.h>

#include <string_view>

#include "engine/Player.h"
#include "engine/view/Input.h"
#include "scene/Vistrel.h"
#include "scene/VistrelZoomTarget.h"
#include "tests/scene/camera/CameraFixture.h"

namespace {

using cameratest::CameraFixture;
using cameratest::expectVec;
using engine::Input;
using engine::Vec3;
using Trigger = VistrelZoomTarget::Trigger;

// Frames of 1/16 s, which adds up exactly: the 0.3 s window spans four frames from press to
// press, and the half-second stop falls due eight frames after the double click.
constexpr float dt = 0.0625f;

class VistrelZoomTargetTest : public CameraFixture {
protected:
    VistrelZoomTargetTest() {
        camera->DCTranslate = true;
        camera->DCZoom = true;
        camera->addZoomTarget();
        target = camera->ztTarget;
        // World point (8, 4) at size 8 from the camera at the origin.
        Input::setPointerPosition({750, 375});
    }
    // One frame per letter: 'x' holds the trigger button, '.' releases it.
    void run(std::string_view frames, int button = 0) {
        for (char c : frames) {
            Input::setButtonHeld(button, c == 'x');
            frame(dt);
        }
    }

    engine::Ref<VistrelZoomTarget> target;
};

TEST_F(VistrelZoomTargetTest, AddZoomTargetMakesOneAtTheOrigin) {
    ASSERT_TRUE(target);
    EXPECT_EQ(target->sceneObject().name(), "VistrelZoomTarget");
    expectVec(target->sceneObject().position, {0, 0, 0});
    camera->addZoomTarget();
    EXPECT_TRUE(camera->ztTarget == target);
    EXPECT_TRUE(target->zoomComplete);
    EXPECT_FALSE(target->zoomToMe);
}

TEST_F(VistrelZoomTargetTest, QuickSecondPressGlidesAndZoomsInTheSameFrame) {
    run("x.");
    EXPECT_FALSE(target->zoomToMe);
    run("x");
    expectVec(target->sceneObject().position, {8, 4, -1});  // pointer's world point, 9 higher in z
    EXPECT_TRUE(target->zoomToMe);
    EXPECT_FALSE(target->zoomComplete);
    expectVec(position(), {2.4f, 1.2f, -7});  // 30 % of the way to (8, 4, offset z 0)
    EXPECT_FLOAT_EQ(size(), 4.4f);
}

TEST_F(VistrelZoomTargetTest, ZoomReachesFourExactlyOnTheEighthFrameThenTheNextGoesToTen) {
    run("x.x");
    run(".......");
    EXPECT_FLOAT_EQ(size(), 4);
    EXPECT_TRUE(target->zoomComplete);
    EXPECT_FALSE(camera->getDCZoomedOut());
    EXPECT_EQ(size(), 4.0f) << "exactly";
    // 13.4 units away, 0.7^8 of it is still 0.77: the glide goes on until the delayed stop.
    EXPECT_TRUE(target->zoomToMe);
    run(".");
    EXPECT_FALSE(target->zoomToMe);
    expectVec(position(), {8, 4, 0}, 0.6f);

    run("....x.x");
    EXPECT_GT(size(), 4);
    run("..............");
    EXPECT_EQ(size(), 10.0f);
    EXPECT_TRUE(camera->getDCZoomedOut());
}

TEST_F(VistrelZoomTargetTest, PressesTooFarApartOrHeldMakeNoDoubleClick) {
    run("x....x");  // 0.3125 s from press to press
    EXPECT_FALSE(target->zoomToMe);
    run("....");
    run(std::string(40, 'x'));
    EXPECT_FALSE(target->zoomToMe);
    EXPECT_FLOAT_EQ(size(), 8);
    expectVec(position(), {0, 0, -10});
}

TEST_F(VistrelZoomTargetTest, ThreeQuickPressesAreTwoDoubleClicks) {
    camera->DCTranslate = camera->DCZoom = false;  // watch the target alone
    run("x.x");
    expectVec(target->sceneObject().position, {8, 4, -1});
    Input::setPointerPosition({500, 250});
    run(".x");
    expectVec(target->sceneObject().position, {0, 0, -1});
    EXPECT_TRUE(target->getDoubleClickValid()) << "a double click leaves the pending state set";
}

TEST_F(VistrelZoomTargetTest, MiddleTriggerWatchesButtonThreeNotTwo) {
    target->doubleClickTrigger = Trigger::MouseMiddle;
    run("x.x", 2);
    EXPECT_FALSE(target->zoomToMe);
    run("x.x", 3);
    EXPECT_TRUE(target->zoomToMe);
}

TEST_F(VistrelZoomTargetTest, ClickWhereTheCameraStandsEndsTheGlideAtOnce) {
    camera->offset = {0, 0, -10};
    Input::setPointerPosition({500, 250});
    run("x.x");
    EXPECT_FALSE(target->zoomToMe);
    expectVec(position(), {0, 0, -10});
}

TEST_F(VistrelZoomTargetTest, WithZoomOffOnlyTheGlideRunsUntilTheDelayedStop) {
    camera->DCZoom = false;
    run("x.x");
    run(".......");
    EXPECT_FLOAT_EQ(size(), 8);
    EXPECT_FALSE(target->zoomComplete) << "seven frames after the double click";
    run(".");
    EXPECT_TRUE(target->zoomComplete) << "the half-second stop";
    EXPECT_TRUE(camera->getDCZoomedOut());
}

TEST_F(VistrelZoomTargetTest, WithTranslateOffOnlyTheZoomRuns) {
    camera->DCTranslate = false;
    run("x.x");
    expectVec(position(), {0, 0, -10});
    EXPECT_FLOAT_EQ(size(), 4.4f);
}

TEST_F(VistrelZoomTargetTest, SecondDoubleClickEndsAtTheFirstOnesStop) {
    camera->DCTranslate = camera->DCZoom = false;
    run("x.x");   // first double click
    run("...x");  // second, 0.25 s later
    EXPECT_FALSE(target->zoomComplete);
    run("...");
    EXPECT_FALSE(target->zoomComplete);
    run(".");  // 0.25 s into the second episode
    EXPECT_TRUE(target->zoomComplete);
    EXPECT_FALSE(target->zoomToMe);
}

TEST_F(VistrelZoomTargetTest, BothOffNeedsNoTargetAndStopAllEndsAnEpisode) {
    quilltest::LogCapture log;
    camera->DCTranslate = camera->DCZoom = false;
    camera->ztTarget = {};
    run("x.x...");
    EXPECT_TRUE(log.lines().empty());

    camera->ztTarget = target;
    camera->DCZoom = true;
    run("x.x");
    target->stopAll();
    const float after = size();
    run("..");
    EXPECT_FLOAT_EQ(size(), after);
}

TEST_F(VistrelZoomTargetTest, DoubleClickWithoutMainCameraFails) {
    quilltest::LogCapture log;
    camera->DCTranslate = camera->DCZoom = false;
    ortho->setEnabled(false);
    run("x.x");
    EXPECT_TRUE(
        log.contains("VistrelZoomTarget update: zoom target: the scene has no main camera"));
}

}  // namespace
