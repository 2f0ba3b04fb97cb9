#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"
#include "tools/publish/ResourceHostPublisher.h"

namespace {

namespace fs = std::filesystem;

// Shell-quotes a path or value of our own making.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

struct PlayerRun {
    int status = -1;
    std::string log;
    std::vector<std::string> progress;  // "code text" per progress line
    bool has(const std::string& line) const { return log.find(line) != std::string::npos; }
};

// A published host (two modules, one metadata image, a catalog) served by nginx over TLS.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path cat = dir.path() / "catalog";
        fs::create_directories(cat);
        std::ofstream(cat / "catalog.json") << "{\"entries\":[]}";
        const fs::path image = dir.path() / "Kv.dll.bytes";
        const std::string tool = std::string(QUILL_AOT_IMAGE_TOOL) + " --module Kv --output " +
                                 shellQuote(image.string());
        ASSERT_EQ(std::system(tool.c_str()), 0);

        ResourceHostPublisher host(dir.path() / "www");
        host.writeDebugUsers("");
        host.writeDebugVersions("");
        host.writeUpdateConfig("desktop", "{\"config_chanel\":true}");
        host.publishModules({ResourceHostPublisher::readFile(QUILL_SAMPLE_GAME),
                             ResourceHostPublisher::readFile(QUILL_SAMPLE_PLAIN)},
                            {ResourceHostPublisher::readFile(image)});
        host.publishCatalog(cat);
        codes = host.baseFolder() / "HotUpdate" / "Codes";

        const std::string serve = std::string(QUILL_SERVE_HOST) + " " +
                                  shellQuote((dir.path() / "www").string()) + " " +
                                  shellQuote((dir.path() / "nginx").string());
        FILE* out = popen(serve.c_str(), "r");
        ASSERT_NE(out, nullptr);
        char line[4096] = {};
        const bool got = std::fgets(line, sizeof line, out) != nullptr;
        ASSERT_EQ(pclose(out), 0);
        ASSERT_TRUE(got);
        std::istringstream words(line);
        words >> port >> caFile;
        ASSERT_FALSE(caFile.empty());
    }

    void TearDown() override {
        const std::string stop = std::string(QUILL_SERVE_HOST) + " --stop " +
                                 shellQuote((dir.path() / "nginx").string());
        std::system(stop.c_str());
    }

    PlayerRun play(const std::string& data = "data") {
        return runPlayer(std::string(QUILL_PLAYER) + " --until-started --max-frames 3000" +
                         " --data-dir " + shellQuote((dir.path() / data).string()) +
                         " --cache-dir " + shellQuote((dir.path() / "cache").string()) +
                         " --resource-host 127.0.0.1:" + port + " --ca-file " + shellQuote(caFile) +
                         " --channel desktop --android-id device-1");
    }

    // Runs a player command line under a clean log setting and reads its output.
    PlayerRun runPlayer(const std::string& command) {
        const fs::path logFile = dir.path() / "player.log";
        const std::string cmd =
            "env -u QUILL_LOG_QUIET " + command + " > " + shellQuote(logFile.string()) + " 2>&1";
        PlayerRun run;
        const int raw = std::system(cmd.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.log = quilltest::readText(logFile);
        std::istringstream lines(run.log);
        for (std::string l; std::getline(lines, l);) {
            const std::string mark = "[info] progress ";
            if (l.rfind(mark, 0) == 0) {
                run.progress.push_back(l.substr(mark.size()));
            }
        }
        return run;
    }

    quilltest::TempDir dir;
    fs::path codes;
    std::string port;
    std::string caFile;
};

TEST_F(EndToEnd, FirstRunFetchesAndStartsSecondFetchesOnlyDigests) {
    PlayerRun first = play();
    ASSERT_EQ(first.status, 0) << first.log;
    EXPECT_EQ(first.progress, (std::vector<std::string>{"0 ", "1 ", "2 ", "3 1/2", "3 2/2", "4 "}));
    EXPECT_TRUE(first.has("[error] Quillmoor.SampleGame init"));
    EXPECT_TRUE(first.has("Quillmoor.SampleGame start scene started"));
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "aa" / "catalog.json"));

    PlayerRun second = play();
    ASSERT_EQ(second.status, 0) << second.log;
    EXPECT_EQ(second.progress, (std::vector<std::string>{"0 ", "1 ", "2 ", "4 "}));
    EXPECT_TRUE(second.has("============= Need NOT Update Quillmoor.SampleGame.so"));
    EXPECT_FALSE(second.has("/catalog.zip"));
    EXPECT_TRUE(second.has("[error] Quillmoor.SampleGame init"));
}

// Every option can come from the environment instead, and QUILL_LOG_QUIET silences the log.
TEST_F(EndToEnd, TheEnvironmentStandsInForTheOptions) {
    const std::string env =
        "QUILL_DATA_DIR=" + shellQuote((dir.path() / "env-data").string()) +
        " QUILL_CACHE_DIR=" + shellQuote((dir.path() / "env-cache").string()) +
        " QUILL_RESOURCE_HOST=127.0.0.1:" + port + " QUILL_CA_FILE=" + shellQuote(caFile) +
        " QUILL_CHANNEL=desktop QUILL_ANDROID_ID=env-device QUILL_VERSION_NAME=7.7.7 ";
    const std::string player = std::string(QUILL_PLAYER) + " --until-started --max-frames 3000";
    PlayerRun run = runPlayer(env + player);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.has("UserAID:env-device"));
    EXPECT_TRUE(run.has("version:7.7.7"));
    EXPECT_TRUE(run.has("{\"config_chanel\":true}")) << "the channel's configuration was fetched";
    EXPECT_TRUE(fs::exists(dir.path() / "env-data" / "aa" / "catalog.json"));

    PlayerRun quiet = runPlayer(env + "QUILL_LOG_QUIET=1 " + player);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.log, "");
}

// Every file below `folder`, by its relative path, with its content.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) {
            files[e.path().lexically_relative(folder).generic_string()] =
                quilltest::readText(e.path());
        }
    }
    return files;
}

TEST_F(EndToEnd, ANestedCatalogPublishedWithTheToolReachesTheDeviceWhole) {
    const fs::path cat = dir.path() / "nested";
    const std::map<std::string, std::string> catalog = {
        {"catalog.json", "{\"entries\":[\"scenes/start.bundle\"]}"},
        {"scenes/start.bundle", std::string(200, 's') + "end"},
        {"scenes/deep/er/levels.bin", std::string("\0\1\2\3", 4)},
        {"textures/ui atlas.png", "not really a picture"},
    };
    for (const auto& [name, content] : catalog) {
        quilltest::writeText(cat / name, content);
    }
    fs::create_directories(cat / "empty" / "folder");
    const std::string publish =
        std::string(QUILL_PUBLISH) + " --out " + shellQuote((dir.path() / "www").string()) +
        " --code " + shellQuote(QUILL_SAMPLE_GAME) + " --code " + shellQuote(QUILL_SAMPLE_PLAIN) +
        " --aot " + shellQuote((dir.path() / "Kv.dll.bytes").string()) + " --catalog " +
        shellQuote(cat.string()) + " >/dev/null";
    ASSERT_EQ(std::system(publish.c_str()), 0);

    PlayerRun run = play();
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.has("/catalog.zip"));
    EXPECT_EQ(filesBelow(dir.path() / "data" / "aa"), catalog);

    // A catalog folder without a file is the tool's error, and it publishes nothing.
    const fs::path none = dir.path() / "none";
    fs::create_directories(none / "only" / "folders");
    const std::string refused = std::string(QUILL_PUBLISH) + " --out " +
                                shellQuote((dir.path() / "www2").string()) + " --catalog " +
                                shellQuote(none.string()) + " 2>/dev/null";
    const int raw = std::system(refused.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) != 0);
    EXPECT_FALSE(fs::exists(dir.path() / "www2"));
}

TEST_F(EndToEnd, AModuleAlteredOnTheHostStopsBeforeCodeFour) {
    std::ofstream(codes / "Quillmoor.SamplePlain.so", std::ios::binary | std::ios::trunc)
        << "tampered";
    PlayerRun run = play();
    EXPECT_EQ(run.status, 1) << run.log;
    ASSERT_FALSE(run.progress.empty());
    EXPECT_NE(run.progress.back().substr(0, 1), "4");
    EXPECT_FALSE(run.has("Quillmoor.SampleGame init"));
    EXPECT_TRUE(run.has("quill-player: the start-up stopped"));
}

TEST_F(EndToEnd, AModuleTheLoaderRefusesRunsNoEntry) {
    // A stored module whose digest matches but which is no code module.
    ResourceHostPublisher host(dir.path() / "www");
    host.publishModules(
        {ResourceHostPublisher::readFile(QUILL_SAMPLE_GAME),
         ResourceHostPublisher::File{"Broken.so", {'n', 'o', 't', ' ', 'E', 'L', 'F'}}},
        {});
    PlayerRun run = play();
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_TRUE(run.has("Assembly.Load Broken.so 7"));
    EXPECT_FALSE(run.has("Manual Init "));
    EXPECT_FALSE(run.has("Quillmoor.SampleGame init"));
    EXPECT_NE(run.progress.back().substr(0, 1), "4");
}

}  // namespace
