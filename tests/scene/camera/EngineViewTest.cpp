/*
 * Checks the engine pieces the camera code leans on: coordinate conversion, the choice of main
 * camera, input, line points, and how an unset cam ends a Vistrel's frame. Input state is global,
 * which is why the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/view/Input.h"
#include "engine/view/LineRenderer.h"
#include "engine/view/OrthoCamera.h"
#include "tests/scene/camera/CameraFixture.h"

namespace {

using cameratest::CameraFixture;
using cameratest::expectVec;
using engine::Input;
using engine::OrthoCamera;

class EngineViewTest : public CameraFixture {};

// The view is 32 by 16 units over 1000 by 500 pixels, and z is the distance from the camera. A
// point 8 left and 4 up sits at (-8 / 32 + 0.5) x 1000 = 250 and (4 / 16 + 0.5) x 500 = 375, at
// depth 10.
TEST_F(EngineViewTest, ConversionsRoundTripThroughTheView) {
    cameraObject->position = {3, -2, -10};
    expectVec(ortho->screenToWorld({0, 0, 10}), {3 - 16, -2 - 8, 0});
    expectVec(ortho->screenToWorld({1000, 500, 0}), {3 + 16, -2 + 8, -10});
    expectVec(ortho->worldToViewport({3 + 16, -2, 0}), {1, 0.5f, 10});
    expectVec(ortho->worldToScreen({3 - 8, -2 + 4, 0}), {250, 375, 10});
}

TEST_F(EngineViewTest, MainPrefersATaggedEnabledCamera) {
    EXPECT_TRUE(OrthoCamera::main() == ortho);
    auto other = player->scenes().createObject("other")->addComponent<OrthoCamera>();
    EXPECT_TRUE(OrthoCamera::main() == ortho) << "the first one";
    other->taggedMain = true;
    EXPECT_TRUE(OrthoCamera::main() == other);
    other->sceneObject().setActive(false);
    EXPECT_TRUE(OrthoCamera::main() == ortho);
    ortho->setEnabled(false);
    EXPECT_FALSE(OrthoCamera::main());
}

TEST_F(EngineViewTest, InputRefusesUnknownAxesAndButtons) {
    EXPECT_FLOAT_EQ(Input::axis("Mouse ScrollWheel"), 0);
    EXPECT_THROW(Input::axis("Mouse Z"), engine::ArgumentError);
    // Setting an unknown axis makes it known until reset() drops it again.
    Input::setAxis("Mouse Z", 2);
    EXPECT_FLOAT_EQ(Input::axis("Mouse Z"), 2);
    EXPECT_THROW(Input::buttonHeld(4), engine::ArgumentError);
    EXPECT_THROW(Input::setButtonHeld(-1, true), engine::ArgumentError);
    Input::setButtonHeld(3, true);
    EXPECT_TRUE(Input::buttonHeld(3));
    Input::reset();
    EXPECT_FALSE(Input::buttonHeld(3));
    EXPECT_THROW(Input::axis("Mouse Z"), engine::ArgumentError);
}

TEST_F(EngineViewTest, LinePointsBeyondTheCountAreRefused) {
    auto line = cameraObject->addComponent<engine::LineRenderer>();
    line->setPositionCount(2);
    line->setPosition(1, {1, 2, 3});
    EXPECT_THROW(line->setPosition(2, {}), engine::OutOfRangeError);
    // Shrinking the count makes index 1 invalid again although it was set.
    line->setPositionCount(1);
    EXPECT_THROW(line->position(1), engine::OutOfRangeError);
}

TEST_F(EngineViewTest, UnsetCamFailsTheClampBeforeItMeasures) {
    quilltest::LogCapture log;
    camera->clampCamera = true;
    frame();
    camera->moveToTarget({1, 1, 0}, 1);
    // start ran in the first frame and does not refill cam, so the clamp throws here and the glide
    // after it does not run.
    camera->cam = {};
    frame();
    expectVec(position(), {0, 0, -10});
    EXPECT_TRUE(log.contains("Vistrel late update: the referenced object is missing or destroyed"));
    EXPECT_EQ(log.count("Clamp Camera Enabled but no Bounds has been set."), 1u)
        << "only the first frame's clamp measured";
}

}  // namespace
