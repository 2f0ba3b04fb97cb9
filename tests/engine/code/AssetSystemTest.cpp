#include "engine/AssetSystem.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/code/CodeRuntime.h"
#include "tests/engine/code/ModuleFiles.h"
#include "tests/support/TestEnv.h"

using engine::AssetSystem;
using engine::AsyncStatus;
using engine::SceneLoadMode;

namespace {

const std::string startScene =
    "Assets/_Quill/Scenes/StartSceneNew" + std::string(AssetSystem::sceneFileExtension);

void buildObject(const std::string& name) {
    engine::Player::current().scenes().createObject(name);
}

std::vector<std::string> objectNames() {
    std::vector<std::string> out;
    for (const auto& o : engine::Player::current().scenes().objects()) {
        out.push_back(o->name());
    }
    return out;
}

}  // namespace

TEST(AssetSystem, LoadsAProvidedSceneInTheNextFrame) {
    quilltest::TestPlayer player;
    player->scenes().createObject("Launcher");
    auto& assets = AssetSystem::current();
    assets.registerSceneProvider("Assets/Levels/One.scene", [] { buildObject("LevelOne"); });
    ASSERT_TRUE(assets.providesScene("Assets/Levels/One.scene"));

    auto handle =
        assets.loadSceneAsync("Assets/Levels/One.scene", SceneLoadMode::Single, true, 100);
    EXPECT_FALSE(handle.done());
    EXPECT_EQ(handle.progress(), 0.0f);
    EXPECT_EQ(objectNames(), std::vector<std::string>{"Launcher"});
    player.frames(1);
    EXPECT_TRUE(handle.done());
    EXPECT_EQ(handle.status(), AsyncStatus::Succeeded);
    EXPECT_EQ(handle.progress(), 1.0f);
    EXPECT_EQ(objectNames(), std::vector<std::string>{"LevelOne"});
    EXPECT_EQ(player->scenes().activeSceneName(), "One");
}

TEST(AssetSystem, AnUnknownAddressIsLoggedAndTheSceneStays) {
    quilltest::TestPlayer player;
    quilltest::LogCapture log;
    player->scenes().createObject("Launcher");
    auto handle = AssetSystem::current().loadSceneAsync("Assets/Nowhere.scene");
    player.frames(2);
    EXPECT_EQ(handle.status(), AsyncStatus::Failed);
    EXPECT_TRUE(handle.done());
    EXPECT_EQ(objectNames(), std::vector<std::string>{"Launcher"});
    ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.texts(engine::LogLevel::Error)[0].find("\"Assets/Nowhere.scene\""),
              std::string::npos);
}

TEST(AssetSystem, PriorityActivationAndADroppedHandle) {
    quilltest::TestPlayer player;
    auto& assets = AssetSystem::current();
    std::vector<std::string> built;
    assets.registerSceneProvider("low", [&] { built.push_back("low"); });
    assets.registerSceneProvider("high", [&] { built.push_back("high"); });
    assets.registerSceneProvider("later", [&] { built.push_back("later"); });
    assets.loadSceneAsync("low", SceneLoadMode::Single, true, 1);
    assets.loadSceneAsync("high", SceneLoadMode::Single, true, 100);
    auto waiting = assets.loadSceneAsync("later", SceneLoadMode::Single, false, 100);
    player.frames(1);
    EXPECT_EQ(built, (std::vector<std::string>{"high", "low"}));
    EXPECT_FALSE(waiting.done());
    EXPECT_EQ(waiting.progress(), 0.9f);
    // Removing the provider now changes nothing: the scene is already loaded.
    assets.removeSceneProvider("later");
    player.frames(3);
    EXPECT_EQ(built.size(), 2u);
    waiting.activate();
    player.frames(1);
    EXPECT_EQ(waiting.status(), AsyncStatus::Succeeded);
    EXPECT_EQ(built.back(), "later");
}

TEST(AssetSystem, ABuilderThatFailsFailsTheLoad) {
    quilltest::TestPlayer player;
    quilltest::LogCapture log;
    auto& assets = AssetSystem::current();
    EXPECT_THROW(assets.registerSceneProvider("", [] {}), engine::ArgumentError);
    EXPECT_THROW(assets.registerSceneProvider("x", nullptr), engine::ArgumentError);
    assets.registerSceneProvider("broken", [] { throw std::runtime_error("no ground"); });
    auto handle = assets.loadSceneAsync("broken");
    player.frames(1);
    EXPECT_EQ(handle.status(), AsyncStatus::Failed);
    EXPECT_NE(handle.error().find("no ground"), std::string::npos);
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
}

TEST(AssetSystem, CatalogFolderLiesInThePersistentDataFolder) {
    quilltest::TestPlayer player;
    EXPECT_EQ(AssetSystem::catalogFolder(), player->folders().persistentData.string() + "/aa");
    EXPECT_EQ(AssetSystem::sceneFileExtension, ".scene");
}

TEST(AssetSystem, TheSampleGameEntryProvidesTheStartScene) {
    quilltest::TestPlayer player;
    quilltest::LogCapture log;
    player->scenes().createObject("Launcher");
    const auto module =
        engine::CodeRuntime::loadModule(quilltest::readModule(QUILL_MODULE_SAMPLE_GAME));
    module.findType("HotFixStart")->findMethod("Init")->invoke();
    EXPECT_TRUE(log.contains("Quillmoor.SampleGame init"));
    ASSERT_TRUE(AssetSystem::current().providesScene(startScene));

    AssetSystem::current().loadSceneAsync(startScene, SceneLoadMode::Single, true, 100);
    player.frames(2);
    EXPECT_EQ(objectNames(), std::vector<std::string>{"StartScene"});
    EXPECT_EQ(player->scenes().activeSceneName(), "StartSceneNew");
    EXPECT_TRUE(log.contains("Quillmoor.SampleGame start scene started"));
}
