#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Player.h"
#include "tests/support/TestEnv.h"

namespace {

// The stderr sink follows the settings of the player that is alive, and comes back as it was
// when that player ends, so one quiet player does not silence the ones after it.
TEST(PlayerSettingsTest, TheLogSinkFollowsTheLivingPlayer) {
    ASSERT_TRUE(engine::Log::stderrEnabled());
    {
        quilltest::TestPlayer quiet([](engine::PlayerSettings& s) { s.logToStderr = false; });
        EXPECT_FALSE(engine::Log::stderrEnabled());
        {
            quilltest::TestPlayer loud;
            EXPECT_TRUE(engine::Log::stderrEnabled());
        }
        EXPECT_FALSE(engine::Log::stderrEnabled());
    }
    EXPECT_TRUE(engine::Log::stderrEnabled());
}

}  // namespace
