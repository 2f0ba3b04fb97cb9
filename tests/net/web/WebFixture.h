#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Component.h"
#include "engine/Player.h"
#include "engine/http/HttpClient.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"

namespace webtest {

class Runner : public engine::Component {};

// A player, the test server it trusts, and a component to run requests on.
class WebTest : public ::testing::Test {
protected:
    WebTest() {
        quilltest::trustTestServer(server);
        runner = player->scenes().createObject("runner")->addComponent<Runner>();
    }

    // Steps until `count` holds at least `n`, then a few frames more so a second call would show.
    void waitFor(const int& count, int n = 1) {
        ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return count >= n; }));
        player.frames(5);
    }

    std::filesystem::path cache() const { return player.root().path() / "cache"; }

    static std::string read(const std::filesystem::path& p) { return quilltest::readText(p); }
    static void write(const std::filesystem::path& p, const std::string& s) {
        quilltest::writeText(p, s);
    }

    quilltest::TestHttpsServer server;
    quilltest::TestPlayer player;
    engine::Ref<Runner> runner;
};

}  // namespace webtest
