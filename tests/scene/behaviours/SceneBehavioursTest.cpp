/*
 * Checks three small scene components through a test player that advances only when frames are
 * stepped. Random behaviour is made predictable by seeding the shared generator twice, once to
 * list the draws and once for the component. The ghosts are tested over several scene loads that
 * share one player's preferences, and the request component against a local HTTPS server with its
 * log output captured.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Preferences.h"
#include "engine/RandomSource.h"
#include "engine/SceneObject.h"
#include "engine/base/Errors.h"
#include "engine/view/Animator.h"
#include "scene/DragonRandomAnimation.h"
#include "scene/EV04_GhostIsShow.h"
#include "scene/test.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"

namespace {

using engine::Ref;

class SceneBehavioursTest : public ::testing::Test {
protected:
    quilltest::TestPlayer player;
};

TEST_F(SceneBehavioursTest, SwitchAnimationFiresSickOnDrawsNineAndTen) {
    auto dragon = player->scenes().createObject("dragon");
    auto animator = dragon->addComponent<engine::Animator>();
    auto random = dragon->addComponent<DragonRandomAnimation>();
    player.frames(1);  // the scene starts: the animator is looked up

    // The same seed gives the component the same draws as this list.
    constexpr int kDraws = 400;
    engine::RandomSource::seed(2024);
    std::vector<int> draws;
    for (int i = 0; i < kDraws; ++i) {
        draws.push_back(engine::RandomSource::range(0, 11));
    }
    // Makes sure the list holds draws on both sides of the limit of 9; without a 10 and an 8 the
    // loop below could pass with one side untested.
    ASSERT_NE(std::find(draws.begin(), draws.end(), 10), draws.end());
    ASSERT_NE(std::find(draws.begin(), draws.end(), 8), draws.end());

    // Back to the start of the same sequence. Call i must take exactly one draw, or it and
    // draws[i] would fall out of step.
    engine::RandomSource::seed(2024);
    for (int i = 0; i < kDraws; ++i) {
        const std::size_t before = animator->firedTriggers().size();
        random->SwitchAnimation();
        // Exactly one more trigger counts as fired, so a call that fired two would fail for a draw
        // of 9 or more.
        const bool fired = animator->firedTriggers().size() == before + 1;
        EXPECT_EQ(fired, draws[i] >= 9) << "draw " << draws[i];
    }
    for (const auto& t : animator->firedTriggers()) {
        EXPECT_EQ(t, "sick");
    }
}

TEST_F(SceneBehavioursTest, SwitchAnimationWithoutAnAnimatorFailsOnlyWhenItFires) {
    auto dragon = player->scenes().createObject("dragon");
    auto random = dragon->addComponent<DragonRandomAnimation>();
    player.frames(1);
    engine::RandomSource::seed(99);
    std::vector<int> draws;
    for (int i = 0; i < 100; ++i) {
        draws.push_back(engine::RandomSource::range(0, 11));
    }
    engine::RandomSource::seed(99);
    // The missing animator may matter only for a draw of 9 or more. A call that throws has used
    // its draw too, so the list stays in step.
    for (int draw : draws) {
        if (draw >= 9) {
            EXPECT_THROW(random->SwitchAnimation(), engine::MissingObjectError);
        } else {
            EXPECT_NO_THROW(random->SwitchAnimation());
        }
    }
}

// Keeps the ghosts and their components in two lists where the index is the ghost's id.
class GhostTest : public SceneBehavioursTest {
protected:
    std::vector<Ref<engine::SceneObject>> ghosts;
    std::vector<Ref<EV04_GhostIsShow>> components;

    // Opens a scene with ghosts 0..5 and lets it start.
    void openScene() {
        // Drops the references to the scene before, so that index i means ghost i of the new scene
        // on each call.
        ghosts.clear();
        components.clear();
        player->scenes().loadScene("haunted", [&] {
            for (int id = 0; id <= 5; ++id) {
                auto object = player->scenes().createObject("ghost" + std::to_string(id));
                components.push_back(object->addComponent<EV04_GhostIsShow>(id));
                ghosts.push_back(object);
            }
        });
        player.frames(1);
    }
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (const auto& g : ghosts) {
            out.push_back(g->active());
        }
        return out;
    }
};

TEST_F(GhostTest, WithoutThePreferenceEveryGhostShows) {
    openScene();
    EXPECT_EQ(shown(), std::vector<bool>(6, true));
}

TEST_F(GhostTest, GhostsUpToTheStoredNumberAreHiddenAtSceneStart) {
    // The component reads this key, so the odd capitals must match. With 3 stored, ids 0 to 3 are
    // hidden and 4 and 5 show.
    player->preferences().setInt("GhostSHow", 3);
    openScene();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true, true}));
}

TEST_F(GhostTest, SavingALowerGhostBringsTheHigherOnesBack) {
    openScene();
    components[5]->SaveShowGhost();
    EXPECT_FALSE(ghosts[5]->active()) << "saving hides the ghost at once";
    EXPECT_EQ(player->preferences().getInt("GhostSHow"), 5);
    // The preferences belong to the player and outlast the scene. The stored 5 is the highest id,
    // so all six ghosts are hidden.
    openScene();
    EXPECT_EQ(shown(), std::vector<bool>(6, false));

    // The load has just hidden ghost 2, so it is shown again before it is saved. Storing 2
    // replaces the 5, and ghosts 3 to 5 come back.
    ghosts[2]->setActive(true);
    components[2]->SaveShowGhost();
    EXPECT_EQ(player->preferences().getInt("GhostSHow"), 2);
    openScene();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true, true, true}));
}

// test::testAddress() refers to state shared by the whole process. The old value is kept when the
// fixture is built and put back in TearDown, even after a failed assertion, so that other tests
// see the default.
class TestRequestTest : public SceneBehavioursTest {
protected:
    void TearDown() override { test::testAddress() = savedAddress; }

    quilltest::TestHttpsServer server;
    Ref<test> tester = player->scenes().createObject("test")->addComponent<test>();
    std::string savedAddress = test::testAddress();

    // Sets the address and the trust before the request starts, then steps until the component has
    // no task left. False means that the task did not end in time.
    bool run(const std::string& url) {
        test::testAddress() = url;
        quilltest::trustTestServer(server);
        tester->TestRequest();
        return quilltest::stepUntilNet(*player, [&] { return !tester->hasRunningTasks(); });
    }
};

// Needs no fixture, but relies on the others having restored the address when they ran earlier in
// the same process.
TEST(TestRequestAddress, IsLocalUntilTheHostSetsOne) {
    EXPECT_EQ(test::testAddress().rfind("https://localhost", 0), 0u);
}

TEST_F(TestRequestTest, ASuccessLogsTheResponseTextAtInfoLevel) {
    server.serve("/check", "pong", "text/plain; charset=utf-8");
    quilltest::LogCapture log;
    ASSERT_TRUE(run(server.url("/check")));
    // Compares the whole list, so a second info message would fail as well.
    EXPECT_EQ(log.texts(engine::LogLevel::Info), (std::vector<std::string>{"pong"}));
    EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty());
    EXPECT_EQ(server.requests("/check").size(), 1u);
    EXPECT_EQ(server.requests("/check")[0].method, "GET");
}

TEST_F(TestRequestTest, AFailureLogsTheErrorTextAtErrorLevel) {
    server.fail("/broken", 500, "oops");
    quilltest::LogCapture log;
    ASSERT_TRUE(run(server.url("/broken")));
    // The status line is logged, not the "oops" of the body.
    EXPECT_EQ(log.texts(engine::LogLevel::Error), (std::vector<std::string>{"HTTP/1.1 500"}));
    EXPECT_TRUE(log.texts(engine::LogLevel::Info).empty());

    // Forgets the first failure, so the count of 1 below belongs to the refused connection alone.
    log.clear();
    ASSERT_TRUE(run(quilltest::TestHttpsServer::refusedUrl("/none")));
    ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_FALSE(log.texts(engine::LogLevel::Error)[0].empty());
}

}  // namespace
