/*
 * Covers the VistrelDolly rail: how it turns a tracked x or a running time into a point on Bezier
 * segments, how its waypoint list grows and shrinks, and how the camera uses the result. Some
 * tests ask the rail directly; others step frames, where the rail's update advances its time
 * before the camera's late update reads a position. Within that late update the follow comes
 * first, then the rail, then the glide, and an error in one skips the rest.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Player.h"
#include "engine/base/Errors.h"
#include "engine/view/LineRenderer.h"
#include "scene/Vistrel.h"
#include "scene/VistrelDolly.h"
#include "scene/VistrelUtils.h"
#include "scene/VistrelWaypoint.h"
#include "tests/scene/camera/CameraFixture.h"

namespace {

using cameratest::CameraFixture;
using cameratest::expectVec;
using engine::Vec3;
using Mode = VistrelDolly::DollyMode;

class VistrelDollyTest : public CameraFixture {
protected:
    VistrelDollyTest() {
        camera->addCameraDolly();
        rail = camera->dollyRail;
        target = player->scenes().createObject("target");
        camera->followTarget = target;
        camera->lerpSpeed = 0;  // the rail alone places the camera
    }
    // y = 7 and z = 3 lie off the rail, so a result shows whether it came from the curve or is the
    // tracked point handed back.
    Vec3 track(float x) { return rail->getTrackedObjectBasedPosition({x, 7, 3}); }
    Vec3 timed(float t) {
        rail->setTrackTime(t);
        return rail->getTimeBasedPosition();
    }

    engine::Ref<VistrelDolly> rail;
    engine::Ref<engine::SceneObject> target;
};

TEST_F(VistrelDollyTest, AddCameraDollyLaysTwoWaypointsOnce) {
    ASSERT_TRUE(rail);
    EXPECT_EQ(rail->sceneObject().name(), "Dolly");
    ASSERT_TRUE(rail->allWaypoints);
    const auto& w = *rail->allWaypoints;
    ASSERT_EQ(w.size(), 2u);
    expectVec(w[0]->position, {0, 0, 0});
    expectVec(w[0]->endPosition, {1, 0, 0});
    expectVec(w[1]->position, {1, 0, 0});
    expectVec(w[1]->endPosition, {0, 0, 0});
    EXPECT_FLOAT_EQ(w[0]->tanOne.x, 0.3333f);
    EXPECT_FLOAT_EQ(w[0]->tanTwo.x, -0.3333f);
    camera->addCameraDolly();
    EXPECT_TRUE(camera->dollyRail == rail);
}

// A point counts as on a segment only strictly between its ends. Elsewhere the tracked point is
// returned, or, past either end with lockOnTrack set, the waypoint at that end.
TEST_F(VistrelDollyTest, ObjectModeFollowsTheCurveInsideAndTheObjectOutside) {
    expectVec(track(0.5f), {0.5f, 0, 0});
    expectVec(track(0), {0, 7, 3});  // exactly on a waypoint: the tracked point itself
    expectVec(track(1), {1, 7, 3});
    expectVec(track(-3), {-3, 7, 3});
    expectVec(track(4), {4, 7, 3});
    rail->lockOnTrack = true;
    expectVec(track(-3), {0, 0, 0});
    expectVec(track(4), {1, 0, 0});
    expectVec(track(0.5f), {0.5f, 0, 0});
}

// The parameter is the share of the segment's x range, 0.5 / 2 = 0.25, and is not solved for a
// curve x of 0.5. The unevenly spaced control points then give 0.141 + 0.234 + 0.031 = 0.406,
// behind the tracked x.
TEST_F(VistrelDollyTest, ObjectModeParameterGrowsWithXAlongALongSegment) {
    auto& w = *rail->allWaypoints;
    w[0]->endPosition = {2, 0, 0};
    w[1]->position = {2, 0, 0};
    EXPECT_NEAR(track(0.5f).x,
                VistrelUtils::CalculateCubicBezierPoint(0.25f, {0, 0, 0}, {0.3333f, 0, 0},
                                                        {1.6667f, 0, 0}, {2, 0, 0})
                    .x,
                1e-6f);
    EXPECT_NEAR(track(0.5f).x, 0.406f, 1e-3f);
    EXPECT_FLOAT_EQ(track(1).x, 1);
}

// With start and end both at x = 0 there is no x range to divide by, so the tracked point comes
// back unchanged and finite.
TEST_F(VistrelDollyTest, ObjectModeSkipsASegmentWhoseEndWasLeftAtItsStart) {
    (*rail->allWaypoints)[0]->endPosition = {0, 5, 0};
    const Vec3 p = track(0.5f);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    expectVec(p, {0.5f, 7, 3});
}

// A default segment lasts one second. Times before the start give the first waypoint, times past
// the end the last, and delayStart is taken off first: 0.75 - 0.25 = 0.5.
TEST_F(VistrelDollyTest, TimeModeWalksTheSegments) {
    expectVec(timed(0.5f), {0.5f, 0, 0});
    expectVec(timed(0), {0, 0, 0});
    expectVec(timed(-2), {0, 0, 0});
    expectVec(timed(1), {1, 0, 0});
    expectVec(timed(5), {1, 0, 0});
    rail->delayStart = 0.25f;
    expectVec(timed(0.75f), {0.5f, 0, 0});

    rail->delayStart = 0;
    rail->addWaypointToEnd();
    rail->addWaypointToEnd();
    const auto& w = *rail->allWaypoints;
    const Vec3 expected = VistrelUtils::CalculateCubicBezierPoint(
        0.5f, w[1]->position, w[1]->position + w[1]->tanOne, w[1]->endPosition + w[1]->tanTwo,
        w[1]->endPosition);
    expectVec(timed(1.5f), expected);
    w[1]->timeToNextWaypoint = 0;  // passed over
    // The first segment uses up one second and the second none, leaving 0.5 for the one from x = 2
    // to 3.
    expectVec(timed(1.5f), {2.5f, 0, 0});
}

// The rail supplies x and y, and the camera keeps its depth of -10. Without a followTarget the
// rail does not move the camera, even in TrackTime mode.
TEST_F(VistrelDollyTest, CameraRidesTheRailOnlyWithAFollowTarget) {
    target->position = {0.5f, 9, 0};
    frame();
    expectVec(position(), {0.5f, 0, -10});
    target->position = {3, 9, 0};
    frame();
    expectVec(position(), {3, 9, -10});

    rail->mode = Mode::TrackTime;
    rail->setTrackTime(0.5f - 1.0f / 60);  // the rail's own update adds this frame first
    frame();
    expectVec(position(), {0.5f, 0, -10});

    camera->followTarget = {};
    cameraObject->position = {7, 7, -10};
    frame();
    expectVec(position(), {7, 7, -10});
}

TEST_F(VistrelDollyTest, RunningTimeGrowsByTheFrameTime) {
    player.frames(4, 0.25f);
    EXPECT_FLOAT_EQ(rail->getOnTrackTime(), 1);
}

// Points are sampled at steps of 1/20 with the start left out, so the first lies at 0.05 and the
// twentieth on the end waypoint.
TEST_F(VistrelDollyTest, DrawsTwentyPointsPerSegmentWhenAsked) {
    frame();
    auto line = rail->getLineRenderer();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->sortingLayerName, "Top");
    EXPECT_EQ(line->material.shaderName, "UI/Unlit/Text");
    EXPECT_EQ(line->material.colour, (engine::Rgba{1, 0, 0, 1}));
    EXPECT_EQ(line->material.colours.at("_TintColor"), (engine::Rgba{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(line->startWidth, 0.05f);
    EXPECT_FLOAT_EQ(line->endWidth, 0.05f);
    EXPECT_FALSE(line->enabled());
    EXPECT_EQ(line->positionCount(), 0u);

    rail->renderDollyTrack = true;
    frame();
    EXPECT_TRUE(line->enabled());
    ASSERT_EQ(line->positionCount(), 20u);
    EXPECT_NEAR(line->position(0).x, 0.05f, 2e-3f);
    expectVec(line->position(19), {1, 0, 0});

    rail->addWaypointToEnd();
    frame();
    EXPECT_EQ(line->positionCount(), 40u);

    rail->renderDollyTrack = false;
    frame();
    EXPECT_FALSE(line->enabled());
}

// A new end waypoint goes one unit beyond the last, and the old last one is made to end there. A
// new start waypoint goes one unit before the first and ends on it, so the existing ones need no
// change.
TEST_F(VistrelDollyTest, ListOperationsReplaceTheArray) {
    rail->addWaypointToEnd();
    {
        const auto& w = *rail->allWaypoints;
        ASSERT_EQ(w.size(), 3u);
        EXPECT_FLOAT_EQ(w[2]->position.x, 2);
        expectVec(w[1]->endPosition, {2, 0, 0});
    }
    auto oldFirst = (*rail->allWaypoints)[0];
    rail->addWaypointToStart();
    {
        const auto& w = *rail->allWaypoints;
        ASSERT_EQ(w.size(), 4u);
        expectVec(w[0]->position, {-1, 0, 0});
        expectVec(w[0]->endPosition, {0, 0, 0});
        EXPECT_EQ(w[1], oldFirst) << "moved unchanged";
    }
    rail->removeWaypointFromEnd();
    {
        const auto& w = *rail->allWaypoints;
        ASSERT_EQ(w.size(), 3u);
        expectVec(w[2]->endPosition, {2, 0, 0});  // still the removed one's position
    }
    rail->removeWaypointFromStart();
    EXPECT_EQ((*rail->allWaypoints)[0], oldFirst);
}

// An empty array gives OutOfRangeError, an absent one MissingObjectError. Object mode without the
// lock needs no waypoint, so it still answers on an empty array, but not on an absent one.
TEST_F(VistrelDollyTest, EmptyAndMissingArraysFailWithoutChangingTheRail) {
    rail->allWaypoints = VistrelDolly::Waypoints{};
    EXPECT_THROW(rail->addWaypointToStart(), engine::OutOfRangeError);
    EXPECT_THROW(rail->addWaypointToEnd(), engine::OutOfRangeError);
    EXPECT_THROW(rail->removeWaypointFromStart(), engine::OutOfRangeError);
    EXPECT_THROW(rail->removeWaypointFromEnd(), engine::OutOfRangeError);
    EXPECT_TRUE(rail->allWaypoints->empty());
    EXPECT_THROW(timed(1), engine::OutOfRangeError);
    expectVec(track(0.5f), {0.5f, 7, 3});
    rail->lockOnTrack = true;
    EXPECT_THROW(track(0.5f), engine::OutOfRangeError);

    rail->allWaypoints.reset();
    EXPECT_THROW(track(0.5f), engine::MissingObjectError);
    EXPECT_THROW(timed(1), engine::MissingObjectError);
    EXPECT_THROW(rail->addWaypointToEnd(), engine::MissingObjectError);
    EXPECT_THROW(rail->FastArcLength(nullptr), engine::MissingObjectError);

    rail->allWaypoints = VistrelDolly::Waypoints{nullptr};
    EXPECT_THROW(timed(1), engine::MissingObjectError);
}

// At lerpSpeed 1 the follow jumps onto the target at the origin, z included. The rail then throws,
// so the glide neither moves the camera nor uses up any of its second.
TEST_F(VistrelDollyTest, RailErrorEndsTheCamerasFrameBeforeTheGlide) {
    quilltest::LogCapture log;
    frame();
    rail->allWaypoints.reset();
    camera->lerpSpeed = 1;
    camera->moveToTarget({5, 5, 0});
    frame();
    expectVec(position(), {0, 0, 0});  // followed onto the target, then the rail failed
    EXPECT_FLOAT_EQ(Vistrel::moveToTargetDuration, 1);
    EXPECT_TRUE(log.contains("Vistrel late update: the dolly rail has no waypoint array"));
}

TEST(VistrelUtilsTest, CurveArcLengthAndColourText) {
    expectVec(
        VistrelUtils::CalculateCubicBezierPoint(0.5f, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}),
        {0.5f, 0.75f, 0});
    expectVec(
        VistrelUtils::CalculateCubicBezierPoint(2, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}),
        {6, 0, 0});  // not clamped

    VistrelWaypoint w;
    w.endPosition = {1, 0, 0};
    float length = 2;
    VistrelUtils::ArcLengthUtil({0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}, 0, length);
    EXPECT_FLOAT_EQ(length, 2 + 5) << "adds to what the caller set";
    EXPECT_FLOAT_EQ(w.getArcLength(), 0);
    expectVec(w.getPreSpawn(), {-1, 0, 0});
    expectVec(w.getPostSpawn(), {1, 0, 0});

    // Channels become bytes: 0.5 x 255 = 127.5 is written as 128 (80) and 0.1 x 255 = 25.5 as 26
    // (1A), so reading back is exact only to 1/255.
    EXPECT_EQ(VistrelUtils::colorToString({1, 0, 0.5f, 0.1f}), "#FF00801A");
    const engine::Rgba back = VistrelUtils::stringToColor("#FF00801A");
    EXPECT_FLOAT_EQ(back.r, 1);
    EXPECT_NEAR(back.b, 0.5f, 1.0f / 255);
    EXPECT_NEAR(back.a, 0.1f, 1.0f / 255);
    EXPECT_EQ(VistrelUtils::stringToColor("#0f0"), (engine::Rgba{0, 1, 0, 1}));
    EXPECT_THROW(VistrelUtils::stringToColor("red-ish"), engine::FormatError);
    EXPECT_THROW(VistrelUtils::stringToColor("#12345"), engine::FormatError);
}

// The length is returned without being stored in the waypoint's arclength.
TEST_F(VistrelDollyTest, FastArcLengthOfTheDefaultSegmentIsOne) {
    const auto first = (*rail->allWaypoints)[0];
    EXPECT_NEAR(rail->FastArcLength(first), 1, 1e-4f);
    EXPECT_FLOAT_EQ(first->arclength, 0);
}

}  // namespace
