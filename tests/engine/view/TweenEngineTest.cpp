#include <gtest/gtest.h>

#include <vector>

#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "engine/base/Errors.h"
#include "engine/view/TweenEngine.h"
#include "tests/support/TestEnv.h"

namespace {

using engine::Ease;
using engine::TweenEngine;
using engine::Vec3;

class TweenEngineTest : public ::testing::Test {
protected:
    quilltest::TestPlayer player;
    TweenEngine& tweens() { return TweenEngine::current(); }
};

TEST_F(TweenEngineTest, RotationAddsTheDeltaEachLoopAtAnEvenRate) {
    auto object = player->scenes().createObject("spinner");
    object->localEulerAngles = {10, 0, 5};
    auto tween = tweens().rotateLocalForever(object, {0, 0, -90}, 1.0f);
    player.frames(30, 1.0f / 60);
    EXPECT_NEAR(object->localEulerAngles.z, 5 - 45, 1e-3);
    player.frames(90, 1.0f / 60);
    EXPECT_NEAR(object->localEulerAngles.z, 5 - 180, 1e-2) << "the next loop starts where it ended";
    EXPECT_FLOAT_EQ(object->localEulerAngles.x, 10);
    EXPECT_TRUE(tween.active());

    // An endless turn keeps its angles within a half turn either side, so they never lose
    // precision: 1001 s more are 1001 quarter turns back, the same as one more.
    player.frames(1001, 1.0f);
    EXPECT_NEAR(object->localEulerAngles.z, 5 - 270 + 360, 1e-2);
    EXPECT_FLOAT_EQ(object->localEulerAngles.x, 10);

    auto copy = tween;
    copy.kill();
    EXPECT_FALSE(tween.active());
    float z = object->localEulerAngles.z;
    player.frames(10);
    EXPECT_FLOAT_EQ(object->localEulerAngles.z, z) << "killed where it was";
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenEngineTest, RotationFollowsTheTimeScaleAndEndsWithItsTarget) {
    auto object = player->scenes().createObject("spinner");
    auto tween = tweens().rotateLocalForever(object, {90, 0, 0}, 2.0f);
    player->setTimeScale(0.5f);
    player.frames(60, 1.0f / 60);
    EXPECT_NEAR(object->localEulerAngles.x, 22.5, 1e-3) << "half a second of game time";
    engine::destroy(*object);
    player.frames(1);
    EXPECT_FALSE(tween.active());
}

TEST_F(TweenEngineTest, BadArgumentsAreRefused) {
    auto object = player->scenes().createObject("o");
    EXPECT_THROW(tweens().rotateLocalForever(object, {0, 0, 1}, 0), engine::ArgumentError);
    EXPECT_THROW(tweens().rotateLocalForever(nullptr, {0, 0, 1}, 1), engine::MissingObjectError);
    EXPECT_THROW(tweens().floatTo(
                     object, {}, [](float) {}, 1, 1),
                 engine::ArgumentError);
    EXPECT_FALSE(engine::Tween().active());
    engine::Tween().kill();
}

TEST_F(TweenEngineTest, FloatStartsFromItsValueAtItsFirstStepAndLandsExactly) {
    auto object = player->scenes().createObject("o");
    float value = 0;
    std::vector<float> seen;
    auto tween = tweens().floatTo(
        object, [&] { return value; },
        [&](float v) {
            value = v;
            seen.push_back(v);
        },
        10, 1.0f, Ease::Linear);
    value = 2;  // changed before the tween's first step: that is where it starts
    player.frames(30, 1.0f / 60);
    EXPECT_NEAR(value, 6, 1e-3);
    player.frames(40, 1.0f / 60);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_FALSE(tween.active());
    EXPECT_EQ(seen.size(), 60u) << "no sets once finished";
}

TEST_F(TweenEngineTest, OutQuadEasesAndZeroDurationSetsAtOnce) {
    auto object = player->scenes().createObject("o");
    float a = 0, b = 5;
    tweens().floatTo(
        object, [&] { return a; }, [&](float v) { a = v; }, 100, 1.0f);
    tweens().floatTo(
        object, [&] { return b; }, [&](float v) { b = v; }, -1, 0);
    player.frames(30, 1.0f / 60);
    EXPECT_NEAR(a, 75, 1e-2);
    EXPECT_FLOAT_EQ(b, -1);
    EXPECT_FLOAT_EQ(engine::easeValue(Ease::OutQuad, 0.5f), 0.75f);
}

TEST_F(TweenEngineTest, OwnerDestroyedEndsWithoutFurtherSets) {
    auto owner = player->scenes().createObject("owner");
    float value = 0;
    int sets = 0;
    auto tween = tweens().floatTo(
        owner, [&] { return value; },
        [&](float v) {
            value = v;
            ++sets;
        },
        1, 1.0f);
    player.frames(5);
    engine::destroy(*owner);
    player.frames(5);
    EXPECT_EQ(sets, 5);
    EXPECT_FALSE(tween.active());
}

TEST_F(TweenEngineTest, TweensOnOneValueSetInStartOrderAndAFailureStopsOnlyItsTween) {
    auto owner = player->scenes().createObject("owner");
    std::vector<int> order;
    float value = 0;
    tweens().floatTo(
        owner, [&] { return value; }, [&](float) { order.push_back(1); }, 1, 1);
    auto failing = tweens().floatTo(
        owner, [&] { return value; }, [&](float) -> void { throw std::runtime_error("bad"); }, 1,
        1);
    tweens().floatTo(
        owner, [&] { return value; }, [&](float) { order.push_back(3); }, 1, 1);
    quilltest::LogCapture log;
    player.frames(2);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 1, 3}));
    EXPECT_FALSE(failing.active());
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(TweenEngineTest, ATweenMadeWhileSteppingBeginsNextFrame) {
    auto owner = player->scenes().createObject("owner");
    float value = 0, inner = 0;
    bool made = false;
    tweens().floatTo(
        owner, [&] { return value; },
        [&](float v) {
            value = v;
            if (!made) {
                made = true;
                tweens().floatTo(
                    owner, [&] { return inner; }, [&](float x) { inner = x; }, 1, 0);
            }
        },
        1, 10);
    player.frames(1);
    EXPECT_FLOAT_EQ(inner, 0);
    player.frames(1);
    EXPECT_FLOAT_EQ(inner, 1);
}

}  // namespace
