#include <gtest/gtest.h>

#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "tests/support/TestEnv.h"

namespace {

class Waiter : public engine::Component {};

engine::Task<> untilSet(const bool* flag) {
    const auto isSet = [flag] { return *flag; };
    co_await engine::waitUntilTrue(isSet);
}

engine::Task<> everyFrame() {
    for (;;) {
        co_await engine::nextFrame();
    }
}

engine::Task<> noSeconds() {
    co_await engine::waitSeconds(0);
}

// What lets a host sleep until its next frame is due: only work that is ready whatever the
// frame's time keeps it awake, so a game that waits a frame at a time does not spin.
TEST(WorkDue, IsAWaitThatIsOverOrADelayedCallThatIsDue) {
    quilltest::TestPlayer player;
    auto host = player->scenes().createObject("host")->addComponent<Waiter>();
    EXPECT_FALSE(player->workDue());

    host->startTask(everyFrame());
    EXPECT_FALSE(player->workDue()) << "a wait for the next frame goes on with that frame";

    bool flag = false;
    host->startTask(untilSet(&flag));
    EXPECT_FALSE(player->workDue());
    flag = true;
    EXPECT_TRUE(player->workDue()) << "the condition no longer holds";
    player.frames(1);
    EXPECT_FALSE(player->workDue());

    host->startTask(noSeconds());
    EXPECT_TRUE(player->workDue());
    player.frames(1);
    EXPECT_FALSE(player->workDue());

    host->invokeLater("later", 1.0f, [] {});
    EXPECT_FALSE(player->workDue());
    host->invokeLater("now", 0, [] {});
    EXPECT_TRUE(player->workDue());
    player.frames(1);
    EXPECT_FALSE(player->workDue());
}

}  // namespace
