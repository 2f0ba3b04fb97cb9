#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/Player.h"
#include "engine/http/HttpClient.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"

namespace downloadtest {

// A player that trusts the test server, and file helpers under the player's own folder.
class DownloadTest : public ::testing::Test {
protected:
    DownloadTest() { quilltest::trustTestServer(server); }

    bool stepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        return quilltest::stepUntilNet(*player, done, maxFrames);
    }
    engine::HttpClient& client() { return player->service<engine::HttpClient>(); }

    std::filesystem::path dir() const { return player.root().path() / "dl"; }
    std::string pathOf(const std::string& name) const {
        std::filesystem::create_directories(dir());
        return (dir() / name).string();
    }

    static std::string read(const std::filesystem::path& p) { return quilltest::readText(p); }
    static void write(const std::filesystem::path& p, const std::string& s) {
        quilltest::writeText(p, s);
    }
    static std::string randomBytes(std::size_t n, unsigned seed) {
        std::mt19937 rng(seed);
        std::string s(n, '\0');
        for (char& c : s) {
            c = static_cast<char>(rng() & 0xFF);
        }
        return s;
    }

    quilltest::TestHttpsServer server;
    quilltest::TestPlayer player;
};

}  // namespace downloadtest
