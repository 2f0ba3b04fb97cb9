#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "tests/support/TestEnv.h"

namespace {

std::vector<std::string> calls;

class Recorder : public engine::Component {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}
    bool throwInUpdate = false;

protected:
    void awake() override { calls.push_back(name_ + ".wake"); }
    void onEnable() override { calls.push_back(name_ + ".enable"); }
    void onDisable() override { calls.push_back(name_ + ".disable"); }
    void start() override { calls.push_back(name_ + ".start"); }
    void update() override {
        calls.push_back(name_ + ".update");
        if (throwInUpdate) {
            throw std::runtime_error("boom");
        }
    }
    void lateUpdate() override { calls.push_back(name_ + ".late"); }
    void guiPass() override { calls.push_back(name_ + ".gui"); }
    void onDestroy() override { calls.push_back(name_ + ".destroy"); }
    void onQuit() override { calls.push_back(name_ + ".quit"); }

private:
    std::string name_;
};

class SceneLifecycle : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    quilltest::TestPlayer player;
};

TEST_F(SceneLifecycle, HooksRunInOrderOverTheFirstFramesAndAtQuit) {
    auto object = player->scenes().createObject("a");
    auto r = object->addComponent<Recorder>("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.wake", "a.enable"})) << "wake inside the add";
    calls.clear();
    player.frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "a.update", "a.late", "a.gui", "a.update",
                                               "a.late", "a.gui"}));
    calls.clear();
    player->quit();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.quit", "a.disable", "a.destroy"}));
    EXPECT_FALSE(r);
}

TEST_F(SceneLifecycle, SceneLoadWakesAfterBuildAndKeepsMarkedObjects) {
    auto kept = player->scenes().createObject("kept");
    kept->keepAcrossSceneLoads();
    auto gone = player->scenes().createObject("gone");
    gone->addComponent<Recorder>("gone");
    calls.clear();
    player->scenes().loadScene("next", [&] {
        auto o = player->scenes().createObject("new");
        o->addComponent<Recorder>("n1");
        o->addComponent<Recorder>("n2");
        calls.push_back("built");
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"gone.disable", "gone.destroy", "built", "n1.wake",
                                               "n1.enable", "n2.wake", "n2.enable"}));
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(player->scenes().findObject("new"));
    EXPECT_EQ(player->scenes().activeSceneName(), "next");
}

TEST_F(SceneLifecycle, ThrowingHookIsLoggedAndRunsAgainNextFrame) {
    quilltest::LogCapture log;
    auto r = player->scenes().createObject("a")->addComponent<Recorder>("a");
    player->scenes().createObject("b")->addComponent<Recorder>("b");
    r->throwInUpdate = true;
    player.frames(1);
    calls.clear();
    player.frames(2);
    const std::vector<std::string> frame = {"a.update", "b.update", "a.late",
                                            "b.late",   "a.gui",    "b.gui"};
    std::vector<std::string> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(calls, twice) << "the steady hook and the rest of the frame run";
    EXPECT_EQ(log.texts(engine::LogLevel::Error),
              std::vector<std::string>(3, "(anonymous namespace)::Recorder update: boom"));
}

TEST_F(SceneLifecycle, AHookThatThrowsWhileALogHandlerThrowsDoesNotEndTheFrame) {
    const engine::Log::Handler deaf([](const std::string&, const std::string&, engine::LogLevel) {
        throw std::runtime_error("deaf");
    });
    engine::Log::addHandler(deaf);
    quilltest::LogCapture log;
    auto r = player->scenes().createObject("a")->addComponent<Recorder>("a");
    r->throwInUpdate = true;
    calls.clear();
    EXPECT_NO_THROW(player.frames(2));
    engine::Log::removeHandler(deaf);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.update"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.gui"), 2);
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 2u) << "the handler after it still hears";
}

TEST_F(SceneLifecycle, HandlesTestFalseAfterDestroyAndFindSkipsInactive) {
    auto object = player->scenes().createObject("x");
    auto r = object->addComponent<Recorder>("x");
    engine::Ref<engine::Component> base = r;
    EXPECT_TRUE(player->scenes().findComponent<Recorder>());
    object->setActive(false);
    EXPECT_FALSE(player->scenes().findComponent<Recorder>());
    EXPECT_FALSE(player->scenes().findObject("x"));
    object->setActive(true);
    engine::destroy(*r);
    EXPECT_FALSE(r);
    EXPECT_FALSE(base);
    EXPECT_TRUE(object) << "removing a component leaves its object";
    EXPECT_THROW((void)r->enabled(), engine::MissingObjectError);
    engine::destroy(*object);
    EXPECT_FALSE(object);
    player.frames(1);
    EXPECT_TRUE(player->scenes().objects().empty());
}

TEST_F(SceneLifecycle, DisabledComponentGetsNoUpdates) {
    auto r = player->scenes().createObject("a")->addComponent<Recorder>("a");
    r->setEnabled(false);
    calls.clear();
    player.frames(1);
    EXPECT_TRUE(calls.empty());
    r->setEnabled(true);
    player.frames(1);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a.enable", "a.start", "a.update", "a.late", "a.gui"}));
}

}  // namespace
