/*
 * Steps a player frame by frame and checks how a Vistrel with clampCamera on keeps its view inside
 * the rectangle between the CameraBounds object's position and its pointa. A test places the
 * camera, runs frames, then reads position, size, corners and four flags. The flags carry over
 * from one frame to the next and can turn a push into a zoom step, so the order of place and frame
 * calls matters.
 */
#include <gtest/gtest.h>

#include "engine/Player.h"
#include "scene/CameraBounds.h"
#include "scene/Vistrel.h"
#include "tests/scene/camera/CameraFixture.h"

namespace {

using cameratest::CameraFixture;
using cameratest::expectVec;
using engine::Vec3;

// At size 8 the view reaches 16 units left and right of the camera and 8 up and down.
class CameraBoundsTest : public CameraFixture {
protected:
    // The bounds object stays at the origin, so the rectangle runs from (0, 0) to (40, 20) and
    // leaves the 32 by 16 view 8 units of play in x and 4 in y.
    CameraBoundsTest() {
        camera->clampCamera = true;
        boundsObject = player->scenes().createObject("bounds");
        bounds = boundsObject->addComponent<CameraBounds>();
        bounds->pointa = {40, 20, 0};
        camera->bounds = bounds;
    }
    void place(float x, float y) { cameraObject->position = {x, y, -10}; }
    // Order is right, left, top, bottom; the expected vectors below rely on it.
    std::vector<bool> flags() const {
        return {camera->getLfxmax(), camera->getLfxmin(), camera->getLfymax(), camera->getLfymin()};
    }

    engine::Ref<engine::SceneObject> boundsObject;
    engine::Ref<CameraBounds> bounds;
};

// The view first spans 9.5 to 41.5, so the camera is pushed 1.5 left and the right flag is set.
// With that flag standing, an overflow on the left takes one 0.5 zoom step instead of a push, and
// the flags clear.
TEST_F(CameraBoundsTest, ShiftsBackThenZoomsWhenTheOppositeEdgeOverflowsNext) {
    place(25.5f, 10);
    frame();
    expectVec(position(), {24, 10, -10});
    EXPECT_EQ(flags(), (std::vector<bool>{true, false, false, false}));
    EXPECT_FLOAT_EQ(size(), 8);
    expectVec(camera->getTopRight(), {41.5f, 18, 0});  // measured before the shift
    expectVec(camera->getBottomLeft(), {9.5f, 2, 0});

    place(15, 10);  // now 1 unit past the left edge
    frame();
    expectVec(position(), {15, 10, -10});
    EXPECT_FLOAT_EQ(size(), 7.5f);
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(CameraBoundsTest, EdgesExactlyOnTheRectangleAreInside) {
    place(24, 12);
    frame();
    expectVec(position(), {24, 12, -10});
    EXPECT_FLOAT_EQ(size(), 8);
}

TEST_F(CameraBoundsTest, TopAndBottomMirrorRightAndLeft) {
    place(20, 13);
    frame();
    expectVec(position(), {20, 12, -10});
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, true, false}));
    place(20, 7);
    frame();
    expectVec(position(), {20, 7, -10});
    EXPECT_FLOAT_EQ(size(), 7.5f);
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, false}));
}

// The view is 4 x size wide, so a width of 20 needs size 5 or less. The run goes 8, 7.5, 6, 5.5, 4
// and logs once per frame until it fits.
TEST_F(CameraBoundsTest, TooWideViewAlternatesBetweenPushingAndZoomingUntilItFits) {
    quilltest::LogCapture log;
    const std::string xMessage = "User tried to zoom out past x axis bounds - locked to bounds";
    bounds->pointa = {20, 40, 0};
    place(10, 20);

    frame();  // view 32 wide: one zoom step, pushed from both sides, which cancel out
    EXPECT_FLOAT_EQ(size(), 7.5f);
    expectVec(position(), {10, 20, -10});
    EXPECT_EQ(flags(), (std::vector<bool>{true, true, false, false}));

    frame();  // still too wide: three zoom steps, nothing moves
    EXPECT_FLOAT_EQ(size(), 6);
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, false}));

    frame();
    EXPECT_FLOAT_EQ(size(), 5.5f);
    frame();
    EXPECT_FLOAT_EQ(size(), 4);
    EXPECT_EQ(log.count(xMessage), 4u);

    frame();
    EXPECT_FLOAT_EQ(size(), 4) << "fits now";
    EXPECT_EQ(log.count(xMessage), 4u);
    expectVec(position(), {10, 20, -10});
}

// A width of 1 would need size 0.25, below the minimum of 0.5, so the view stays 2 units wide.
TEST_F(CameraBoundsTest, ViewThatCannotFitStopsAtMinZoom) {
    bounds->pointa = {1, 40, 0};
    place(0.5f, 20);
    player.frames(40);
    EXPECT_FLOAT_EQ(size(), 0.5f);
}

TEST_F(CameraBoundsTest, WithoutBoundsTheCornersFollowAndTheFlagsStay) {
    quilltest::LogCapture log;
    place(25.5f, 10);
    frame();
    ASSERT_TRUE(camera->getLfxmax());
    // Destroying the object empties the camera's reference: corners are still measured, but the
    // flag from the previous frame is not cleared.
    engine::destroy(*boundsObject);
    place(100, 50);
    frame();
    expectVec(position(), {100, 50, -10});
    expectVec(camera->getTopRight(), {116, 58, 0});
    expectVec(camera->getBottomLeft(), {84, 42, 0});
    EXPECT_TRUE(camera->getLfxmax());
    EXPECT_EQ(log.count("Clamp Camera Enabled but no Bounds has been set."), 1u);
}

// pointa is a world position, so the right edge stays at x = 40 while the left one moves to 10.
TEST_F(CameraBoundsTest, MovingTheBoundsObjectMovesOnlyTheBottomLeftCorner) {
    boundsObject->position = {10, 0, 0};
    place(24, 10);  // 2 units past the new left edge
    frame();
    expectVec(position(), {26, 10, -10});
}

TEST_F(CameraBoundsTest, AddCameraBoundsMakesTheDefaultRectangleOnce) {
    camera->bounds = {};
    camera->addCameraBounds();
    ASSERT_TRUE(camera->bounds);
    EXPECT_EQ(camera->bounds->sceneObject().name(), "CameraBounds");
    expectVec(camera->bounds->sceneObject().position, {0, 0, 0});
    expectVec(camera->bounds->pointa, {20, 20, 0});
    EXPECT_EQ(camera->bounds->guiColour, (engine::Rgba{0, 0, 1, 0.1f}));
    auto first = camera->bounds;
    camera->addCameraBounds();
    EXPECT_TRUE(camera->bounds == first);
}

TEST_F(CameraBoundsTest, CornersAreMeasuredWithCamAtTheDepthOfTheCamerasOwnObject) {
    // `cam` on an object of its own: its view gives x and y, the Vistrel's object the depth.
    auto other = player->scenes().createObject("other camera");
    // The corners are 20 + 16 and 10 + 8; their depth is the 10 units of the Vistrel's object
    // added to -4, giving 6. cam is set before the first frame, and start keeps it.
    other->position = {20, 10, -4};
    camera->cam = other->addComponent<engine::OrthoCamera>();
    camera->cam->orthographicSize = 8;
    camera->clampCamera = true;
    camera->bounds = {};
    frame();
    expectVec(camera->getTopRight(), {36, 18, 6});
    expectVec(camera->getBottomLeft(), {4, 2, 6});
}

TEST_F(CameraBoundsTest, ClampOffLeavesTheCameraOutside) {
    camera->clampCamera = false;
    place(100, 100);
    frame();
    expectVec(position(), {100, 100, -10});
}

}  // namespace
