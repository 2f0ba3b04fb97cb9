#include <gtest/gtest.h>

#include <string>

#include "engine/SceneObject.h"
#include "engine/base/Errors.h"
#include "engine/view/TextLabel.h"
#include "engine/view/TweenEngine.h"
#include "launcher/Loading.h"
#include "launcher/LoadingDllScreen.h"
#include "launcher/TurnAround.h"
#include "tests/support/TestEnv.h"

namespace {

using engine::Ref;
using engine::TextLabel;

void raise(int code, const std::string& info = "") {
    Loading::LoadingInvoke.invoke(code, info);
}

class LoadingScreenTest : public ::testing::Test {
protected:
    quilltest::TestPlayer player;

    Ref<TextLabel> makeScreen(const std::string& name, const std::string& first = "first") {
        auto object = player->scenes().createObject(name);
        auto label = object->addComponent<TextLabel>(first);
        object->addComponent<LoadingDllScreen>(label);
        return label;
    }
};

TEST_F(LoadingScreenTest, EachCodeShowsItsTextAndOthersLeaveTheLabel) {
    auto label = makeScreen("screen");
    raise(0, "x");
    EXPECT_EQ(label->text(), "first") << "the scene's text stays until code 1";

    struct Case {
        int code;
        std::string info;
        std::string shown;
    };
    const Case cases[] = {
        {1, "", "校验数据"},       {2, "ignored", "加载数据"}, {3, "", "更新程序"},
        {3, "2/3", "更新程序2/3"}, {5, "x", "更新程序2/3"},    {-1, "x", "更新程序2/3"},
        {0, "", "更新程序2/3"},    {4, "", "下载资源"},
    };
    for (const auto& c : cases) {
        raise(c.code, c.info);
        EXPECT_EQ(label->text(), c.shown) << "code " << c.code << " info '" << c.info << "'";
    }
}

TEST_F(LoadingScreenTest, TwoScreensFollowEveryCode) {
    auto a = makeScreen("a");
    auto b = makeScreen("b");
    raise(2);
    EXPECT_EQ(a->text(), "加载数据");
    EXPECT_EQ(b->text(), "加载数据");
}

TEST_F(LoadingScreenTest, AMissingLabelFailsTheRaiseForCodesOneToFourOnly) {
    auto object = player->scenes().createObject("bare");
    object->addComponent<LoadingDllScreen>();
    for (int code : {0, 5, -1}) {
        EXPECT_NO_THROW(raise(code)) << code;
    }
    for (int code : {1, 2, 3, 4}) {
        EXPECT_THROW(raise(code), engine::MissingObjectError) << code;
    }
    engine::destroy(*object);

    // A label destroyed under a live screen counts as missing too.
    auto object2 = player->scenes().createObject("split");
    auto labelObject = player->scenes().createObject("label");
    auto lonely = labelObject->addComponent<TextLabel>();
    object2->addComponent<LoadingDllScreen>(lonely);
    engine::destroy(*labelObject);
    EXPECT_THROW(raise(1), engine::MissingObjectError);
}

TEST_F(LoadingScreenTest, AScreenThatHasGoneIgnoresLaterCodes) {
    auto label = makeScreen("screen");
    engine::destroy(label->sceneObject());
    player.frames(1);  // frees the destroyed objects
    EXPECT_NO_THROW(raise(1));
    EXPECT_NO_THROW(raise(3, "1/1"));
}

TEST_F(LoadingScreenTest, TurnAroundTurnsMinusNinetyAboutZEverySecondWithOneTween) {
    auto object = player->scenes().createObject("spinner");
    auto turn = object->addComponent<TurnAround>();
    EXPECT_EQ(engine::TweenEngine::current().activeCount(), 1u);
    player.frames(60, 1.0f / 60);
    EXPECT_NEAR(object->localEulerAngles.z, -90, 1e-2);
    EXPECT_FLOAT_EQ(object->localEulerAngles.x, 0);

    turn->setEnabled(false);
    turn->setEnabled(true);
    EXPECT_EQ(engine::TweenEngine::current().activeCount(), 1u) << "made once per component";
    player.frames(30, 1.0f / 60);
    EXPECT_NEAR(object->localEulerAngles.z, -135, 1e-2) << "turning was not restarted";
    player.frames(90, 1.0f / 60);
    // -270 degrees, kept within a half turn either side.
    EXPECT_NEAR(object->localEulerAngles.z, 90, 5e-2) << "each loop starts where the last ended";
}

TEST_F(LoadingScreenTest, TurnAroundTakesTheShortestWayToItsSpeed) {
    auto object = player->scenes().createObject("spinner");
    object->localEulerAngles = {0, 0, 0};
    object->addComponent<TurnAround>(engine::Vec3{0, 270, 0});
    player.frames(60, 1.0f / 60);
    EXPECT_NEAR(object->localEulerAngles.y, -90, 1e-2);
}

}  // namespace
