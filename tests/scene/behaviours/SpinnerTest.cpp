/*
 * Checks the timing of LoadingAnimation, which turns its object by -30 degrees about z after each
 * interval. The tests step frames of a fixed length and read the angle shortly before and after a
 * step is due. They also cover how a changed interval, disabling and deactivation affect the
 * running wait.
 */
#include <gtest/gtest.h>

#include "engine/SceneObject.h"
#include "scene/LoadingAnimation.h"
#include "tests/support/TestEnv.h"

namespace {

// Frames of 0.02 s: the default interval of 0.12 s ends between the 6th and the 7th frame's
// time tests, so checks sit a frame either side of it.
constexpr float kFrame = 0.02f;

class SpinnerTest : public ::testing::Test {
protected:
    quilltest::TestPlayer player;
    engine::Ref<engine::SceneObject> object = player->scenes().createObject("spinner");
};

TEST_F(SpinnerTest, StepsMinus30AboutZEachIntervalAndZeroesXAndY) {
    object->localEulerAngles = {10, 20, 45};
    object->addComponent<LoadingAnimation>();
    // Five frames are 0.10 s, short of the 0.12 s interval; two more make 0.14 s and bring one
    // step, from 45 to 15.
    player.frames(5, kFrame);
    EXPECT_EQ(object->localEulerAngles, (engine::Vec3{10, 20, 45})) << "still between steps";
    player.frames(2, kFrame);
    EXPECT_EQ(object->localEulerAngles, (engine::Vec3{0, 0, 15}));
    // Twelve steps make a full turn: about 1.44 s of frames more.
    int steps = 1;
    float last = object->localEulerAngles.z;
    // Counts changes of z. The step already seen plus 12 more, 12 x 30 = 360 degrees, make 13; the
    // limit of 400 frames ends the loop if the spinner stops.
    for (int i = 0; i < 400 && steps < 13; ++i) {
        player.frames(1, kFrame);
        if (object->localEulerAngles.z != last) {
            ++steps;
            last = object->localEulerAngles.z;
        }
    }
    EXPECT_EQ(steps, 13);
    EXPECT_FLOAT_EQ(object->localEulerAngles.z, 15) << "a full turn stands where it began";
}

TEST_F(SpinnerTest, ANewIntervalTakesEffectAtTheNextWait) {
    auto spinner = object->addComponent<LoadingAnimation>();
    spinner->intervalTime = 1.0f;  // the running wait keeps its 0.12 s
    player.frames(7, kFrame);
    EXPECT_FLOAT_EQ(object->localEulerAngles.z, -30);
    // 52 frames in all, 1.04 s, while the second step is due only about 1.12 s in; ten more frames
    // reach 1.24 s.
    player.frames(45, kFrame);
    EXPECT_FLOAT_EQ(object->localEulerAngles.z, -30) << "now a second between steps";
    player.frames(10, kFrame);
    EXPECT_FLOAT_EQ(object->localEulerAngles.z, -60);
}

TEST_F(SpinnerTest, DisableAndEnableWithinAnIntervalRestartsTheWait) {
    auto spinner = object->addComponent<LoadingAnimation>();
    player.frames(4, kFrame);
    spinner->setEnabled(false);
    spinner->setEnabled(true);
    // 0.08 s before and 0.10 s after the restart would together exceed one interval, so a wait
    // that had carried on would have stepped by now.
    player.frames(5, kFrame);
    EXPECT_FLOAT_EQ(object->localEulerAngles.z, 0) << "no step until an interval after enabling";
    player.frames(2, kFrame);
    EXPECT_FLOAT_EQ(object->localEulerAngles.z, -30);

    spinner->setEnabled(false);
    // 0.4 s, more than three intervals.
    player.frames(20, kFrame);
    EXPECT_FLOAT_EQ(object->localEulerAngles.z, -30) << "disabled stands still";
}

TEST_F(SpinnerTest, AnInactiveObjectEndsTheTask) {
    auto spinner = object->addComponent<LoadingAnimation>();
    object->setActive(false);
    player.frames(20, kFrame);
    object->setActive(true);
    // Exactly one step: the 0.4 s spent inactive is not made up for.
    player.frames(7, kFrame);
    EXPECT_FLOAT_EQ(object->localEulerAngles.z, -30) << "enabled again: a fresh task";
    EXPECT_TRUE(spinner->hasRunningTasks());
}

}  // namespace
