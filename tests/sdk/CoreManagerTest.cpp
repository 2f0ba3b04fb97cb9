#include <gtest/gtest.h>

#include "engine/android/HostSdkStandIn.h"
#include "engine/android/JavaRuntime.h"
#include "engine/base/Errors.h"
#include "sdk/core/AndroidBridge.h"
#include "sdk/core/CoreAndroid.h"
#include "sdk/core/CoreManager.h"
#include "sdk/core/TimerTask.h"
#include "tests/support/TestEnv.h"

namespace {

using Kv::CoreManager;

// The manager type's static state outlives a player, so every case starts from a clean slate.
class CoreManagerTest : public ::testing::Test {
protected:
    CoreManagerTest() {
        CoreManager::resetForTests();
        Kv::Extend::TimerTask::taskList.clear();
        engine::JavaRuntime::install(nullptr);
    }
    ~CoreManagerTest() override {
        Kv::Extend::TimerTask::taskList.clear();
        try {
            Kv::AndroidBridge::Instance()->Dispose();
        } catch (const engine::Error&) {
        }
    }

    int countObjects(const std::string& name) {
        int n = 0;
        for (const auto& object : player->scenes().objects()) {
            n += object && object->name() == name;
        }
        return n;
    }

    quilltest::TestPlayer player;
    quilltest::LogCapture log;
};

TEST_F(CoreManagerTest, FirstInstanceMakesTheManagerOnItsOwnObject) {
    auto manager = CoreManager::Instance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(log.texts(engine::LogLevel::Info),
              std::vector<std::string>{"Instance Name: CoreManager"});
    EXPECT_EQ(manager->sceneObject().name(), "CoreManager");
    EXPECT_EQ(countObjects("CoreManager"), 1);
    EXPECT_EQ(manager->mTag, "Core");
    EXPECT_EQ(manager->Tag, "CoreManager");
    EXPECT_FLOAT_EQ(manager->timer, 1.0f);
    EXPECT_NE(dynamic_cast<Kv::CoreAndroid*>(manager->mInterface.get()), nullptr);
    EXPECT_TRUE(manager->sceneObject().keptAcrossSceneLoads());

    log.clear();
    EXPECT_EQ(CoreManager::Instance(), manager);
    EXPECT_TRUE(log.lines().empty());

    player->scenes().loadScene("Next", [] {});
    player.frames(1);
    ASSERT_TRUE(manager);
    EXPECT_EQ(CoreManager::Instance(), manager);
}

TEST_F(CoreManagerTest, ExistingObjectOfTheNameReceivesTheComponent) {
    auto object = player->scenes().createObject("CoreManager");
    auto manager = CoreManager::Instance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(&manager->sceneObject(), object.get());
    EXPECT_EQ(countObjects("CoreManager"), 1);
    EXPECT_TRUE(object->keptAcrossSceneLoads());
}

TEST_F(CoreManagerTest, TwoComponentsGiveAnErrorAndAManagerWithoutSetUp) {
    auto a = player->scenes().createObject("A")->addComponent<CoreManager>();
    auto b = player->scenes().createObject("B")->addComponent<CoreManager>();
    auto manager = CoreManager::Instance();
    EXPECT_EQ(log.texts(engine::LogLevel::Error), std::vector<std::string>{"More than 1!"});
    ASSERT_TRUE(manager == a || manager == b);
    EXPECT_EQ(manager->mTag, "");
    EXPECT_EQ(manager->mInterface, nullptr);
    EXPECT_THROW(manager->GetAndroidId(), engine::MissingObjectError);
    EXPECT_FALSE(manager->sceneObject().keptAcrossSceneLoads());
}

TEST_F(CoreManagerTest, FoundComponentIsReturnedWithoutSetUp) {
    auto placed = player->scenes().createObject("Holder")->addComponent<CoreManager>();
    auto manager = CoreManager::Instance();
    EXPECT_EQ(manager, placed);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(manager->mInterface, nullptr);
}

TEST_F(CoreManagerTest, AfterADestroyInstanceGivesNoneForGood) {
    auto manager = CoreManager::Instance();
    ASSERT_TRUE(manager);
    engine::destroy(*manager);
    EXPECT_TRUE(log.contains("OnDestroy~~~~~~~"));
    EXPECT_FALSE(CoreManager::Instance());
    player->scenes().createObject("Later")->addComponent<CoreManager>();
    EXPECT_FALSE(CoreManager::Instance());
    EXPECT_THROW(CoreManager::Instance()->GetChannel(), engine::MissingObjectError);
}

TEST_F(CoreManagerTest, IdentityFromTheHostStandInSdk) {
    auto& settings = player->service<engine::HostSdkStandIn>().settings();
    settings.channel = "test-channel";
    settings.androidId = "abc123";
    settings.versionName = "9.9.9";
    auto manager = CoreManager::Instance();
    EXPECT_EQ(manager->GetChannel(), "test-channel");
    EXPECT_EQ(manager->GetAndroidId(), "abc123");
    // Nothing is cached: the next call asks again.
    settings.versionName = "9.9.10";
    EXPECT_EQ(manager->GetVerName(), "9.9.10");
    EXPECT_TRUE(log.texts(engine::LogLevel::Warning).empty());
}

TEST_F(CoreManagerTest, PlatformWithoutOverridesGivesEmptyTexts) {
    auto manager = CoreManager::Instance();
    manager->mInterface = std::make_unique<Kv::CoreBase>();
    manager->init();  // already set up: keeps what it has
    EXPECT_EQ(manager->GetChannel(), "");
    EXPECT_EQ(manager->GetAndroidId(), "");
    EXPECT_EQ(manager->GetVerName(), "");
}

// Counts the beats of the timer list through a task due every second.
class TimerBeatTest : public CoreManagerTest {
protected:
    void SetUp() override {
        auto task = std::make_shared<Kv::Extend::Task>();
        task->golableTime = 1;
        task->isRecycle = true;
        task->endFunc = [this](int) { ++beats; };
        Kv::Extend::TimerTask::taskList.push_back(task);
        manager = CoreManager::Instance();
    }
    int beats = 0;
    engine::Ref<CoreManager> manager;
};

TEST_F(TimerBeatTest, FramesOfFourTenthsBeatInTheThirdFrame) {
    player.frames(2, 0.4f);
    EXPECT_EQ(beats, 0);
    player.frames(1, 0.4f);
    EXPECT_EQ(beats, 1);
    EXPECT_FLOAT_EQ(manager->timer, 1.0f);
    // The remainder was dropped: the next beat is three frames on again.
    player.frames(2, 0.4f);
    EXPECT_EQ(beats, 1);
    player.frames(1, 0.4f);
    EXPECT_EQ(beats, 2);
}

TEST_F(TimerBeatTest, FrameThatBringsTheTimerToZeroBeats) {
    player.frames(1, 0.5f);
    EXPECT_EQ(beats, 0);
    player.frames(1, 0.5f);
    EXPECT_EQ(beats, 1);
    // A long frame still gives one beat only.
    player.frames(1, 5.0f);
    EXPECT_EQ(beats, 2);
}

TEST_F(TimerBeatTest, FrozenTimeStopsTheBeat) {
    player->setTimeScale(0);
    player.frames(10, 1.0f);
    EXPECT_EQ(beats, 0);
    EXPECT_FLOAT_EQ(manager->timer, 1.0f);
    player->setTimeScale(2);
    player.frames(1, 0.5f);
    EXPECT_EQ(beats, 1);
}

}  // namespace
