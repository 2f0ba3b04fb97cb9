/*
 * Runs the player program as a child process and judges it from outside, by its exit status, its
 * output, the files it leaves and the requests that reach the server. The fixture publishes a
 * small host into a temporary folder and serves it over HTTPS; the tests then pass a complete or a
 * deliberately broken command line. Where a run is to be stopped or measured, the test first waits
 * for a known line of output, then acts, and calls finish() before it reads the final output.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/player/PlayerProcess.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"
#include "tools/publish/ResourceHostPublisher.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The port of a URL made by TestHttpsServer::refusedUrl.
std::string refusedHost() {
    const std::string url = quilltest::TestHttpsServer::refusedUrl("/");
    return url.substr(std::string("https://").size(), url.size() - 9);
}

// A PEM private key, as `openssl genpkey` writes it: what is handed over in place of a
// certificate when the key and the certificate files are mixed up.
void writePrivateKey(const fs::path& path) {
    // The ASSERT macros return from the function they stand in, which is why this helper returns
    // void and hands nothing back.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    ASSERT_NE(key, nullptr);
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    EVP_PKEY_free(key);
}

// A host published with the sample game (which provides the start scene) and a catalog, served
// by the HTTPS test server.
class PlayerTest : public ::testing::Test {
protected:
    // Publishes everything before the folder is served. `base` is kept so that a test can damage
    // or read a published file later.
    void SetUp() override {
        ResourceHostPublisher host(dir.path() / "www");
        host.writeDebugUsers("");
        host.writeDebugVersions("");
        host.writeUpdateConfig("desktop", "{}");
        host.publishModules({ResourceHostPublisher::readFile(QUILL_SAMPLE_GAME)}, {});
        quilltest::writeText(dir.path() / "catalog" / "catalog.json", "{\"entries\":[]}");
        host.publishCatalog(dir.path() / "catalog");
        base = host.baseFolder();
        server.serveFolder(dir.path() / "www");
    }

    std::string hostAddress() const { return "127.0.0.1:" + std::to_string(server.port()); }
    std::string rootUrl() const { return "https://" + hostAddress() + "/Quillmoor/Android"; }

    // The options of a run against the served host, trusting its CA, with `extra` after them.
    std::vector<std::string> options(const std::vector<std::string>& extra = {},
                                     bool trustHost = true) const {
        // `extra` comes last because tests repeat an option to override the fixture's value: a
        // second --resource-host or --ca-file is expected to win over the first.
        std::vector<std::string> args = {"--data-dir",      (dir.path() / "data").string(),
                                         "--cache-dir",     (dir.path() / "cache").string(),
                                         "--channel",       "desktop",
                                         "--resource-host", hostAddress()};
        if (trustHost) {
            // Without this option the player has no CA file for the test server's certificate,
            // which is one of the failures tested below.
            args.insert(args.end(), {"--ca-file", server.caFile()});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Members are destroyed in reverse order, so the server goes before the folder it serves from
    // is removed.
    quilltest::TempDir dir;
    quilltest::TestHttpsServer server;
    fs::path base;
};

// One bad input. `args` is the whole command line here, without the fixture's options, so nothing
// else can be the cause of the error.
struct BadLine {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string says;  // what the one line of the answer holds
};

TEST_F(PlayerTest, ABadCommandLineIsAUsageErrorNamingTheInputBeforeAnyFetch) {
    // Three files that exist but cannot serve as a CA file: a folder, an empty file and a private
    // key in PEM form. A fourth path is never created, to cover the missing file.
    const fs::path folder = dir.path() / "a-folder";
    fs::create_directories(folder);
    const fs::path empty = dir.path() / "empty.pem";
    quilltest::writeText(empty, "");
    const fs::path key = dir.path() / "server.key";
    writePrivateKey(key);
    const std::string missing = (dir.path() / "missing.pem").string();
    // Each CA file case names the served host, so that only the bad value stands in the way of a
    // fetch.
    const std::string host = hostAddress();
    // The expected texts are pieces of the message, mostly the option with its value or the
    // reason. For a value from the environment the message puts a space where the variable has its
    // '=': QUILL_RESOURCE_HOST=user@res... is answered with "QUILL_RESOURCE_HOST user@res...".
    const std::vector<BadLine> lines = {
        {{"--bogus"}, {}, "unknown option --bogus"},
        {{"--data-dir"}, {}, "--data-dir needs a value"},
        {{"--max-frames", "0"}, {}, "--max-frames 0: not a positive number"},
        {{"--frame-rate", "fast"}, {}, "--frame-rate fast: not a number from 1 to 1000"},
        {{"--resource-host", "res.example.com/evil"}, {}, "--resource-host res.example.com/evil: "},
        {{"--resource-host", "res.example.com:0"}, {}, "from 1 to 65535"},
        {{"--resource-host", "res.example.com:https"}, {}, "from 1 to 65535"},
        {{"--resource-host", "::1"}, {}, "an IPv6 address goes between [ and ]"},
        {{"--resource-host", "[::1"}, {}, "--resource-host [::1: not host[:port]"},
        {{"--resource-host", "res..example.com"}, {}, "not a host name or address"},
        {{"--resource-host", "300.1.1.1"}, {}, "not a host name or address"},
        {{}, {"QUILL_RESOURCE_HOST=user@res.example.com"}, "QUILL_RESOURCE_HOST user@res"},
        {{"--resource-host", host, "--ca-file", missing}, {}, "--ca-file " + missing + ": no such"},
        {{"--resource-host", host, "--ca-file", folder.string()}, {}, ": a folder, not a CA file"},
        {{"--resource-host", host, "--ca-file", empty.string()}, {}, ": an empty file, not a CA"},
        {{"--resource-host", host, "--ca-file", key.string()},
         {},
         key.string() + ": holds no PEM certificate"},
        {{"--resource-host", host}, {"QUILL_CA_FILE=" + missing}, "QUILL_CA_FILE " + missing},
    };
    for (const BadLine& line : lines) {
        quilltest::PlayerProcess player(QUILL_PLAYER, line.args, line.env);
        const int status = player.finish();
        const std::string& out = player.output();
        SCOPED_TRACE(line.says);
        EXPECT_EQ(status, 64) << out;
        // The first newline must be the last character. Empty output would pass this, as both
        // sides become npos, but it fails the prefix check that follows.
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
        // rfind with position 0 looks only at the start, so this tests for a prefix.
        EXPECT_EQ(out.rfind("quill-player: ", 0), 0u) << out;
        EXPECT_NE(out.find(line.says), std::string::npos) << out;
    }
    // Covers all the runs above: the cases that name the served host must have failed before
    // connecting to it for a file.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PlayerTest, HelpGivesTheWholeUsageAndVersionTheVersion) {
    quilltest::PlayerProcess help(QUILL_PLAYER, {"--help"});
    EXPECT_EQ(help.finish(), 0);
    // The usage is checked piece by piece, so its wording and layout can change as long as the
    // options, variables and exit statuses listed here stay in it.
    for (const char* part : {"--data-dir",
                             "--cache-dir",
                             "--resource-host",
                             "--ca-file",
                             "--channel",
                             "--android-id",
                             "--version-name",
                             "--until-started",
                             "--max-frames",
                             "--frame-rate",
                             "--version",
                             "QUILL_DATA_DIR",
                             "QUILL_CACHE_DIR",
                             "QUILL_RESOURCE_HOST",
                             "QUILL_CA_FILE",
                             "QUILL_CHANNEL",
                             "QUILL_ANDROID_ID",
                             "QUILL_VERSION_NAME",
                             "QUILL_LOG_QUIET",
                             "QUILL_TEST_REQUEST_URL",
                             "https_proxy",
                             "Exit status: 0",
                             "1 the start-up failed",
                             "2 the frame limit",
                             "64 a usage error",
                             "130 and 143"}) {
        EXPECT_NE(help.output().find(part), std::string::npos) << part;
    }
    // --version is answered before the unknown option after it is looked at, so the status is 0
    // and not 64.
    quilltest::PlayerProcess version(QUILL_PLAYER, {"--version", "--bogus"});
    EXPECT_EQ(version.finish(), 0);
    EXPECT_EQ(version.output(), "quill-player 1.0 (resources 4, Android)\n");
}

// One way for a start-up to fail, run with the fixture's options plus `args`. `trustHost` set to
// false leaves out the fixture's --ca-file.
struct FailedStart {
    const char* kind;
    std::vector<std::string> args;  // after the fixture's options
    std::vector<std::string> env;
    std::string cause;  // what the last line names
    bool trustHost = true;
};

TEST_F(PlayerTest, AFailedStartUpEndsNamingWhatWentWrongFirst) {
    // A second server plays two parts: its CA file is the wrong one for the fixture's host, and,
    // trusted in its own right, it is a host that has no file to give.
    quilltest::TestHttpsServer otherHost;  // of another CA, serving nothing
    const std::string refused = refusedHost();
    // The list of debug users is the file named in every fetch failure below, so these runs stop
    // before they come to the manifest.
    const std::string lists = rootUrl() + "/debug_users.txt";
    const std::vector<FailedStart> kinds = {
        {"no CA file for the host's certificate",
         {},
         {},
         "GET " + lists + ": SSL certificate problem",
         false},
        {"a TLS peer the CA file does not vouch for",
         {"--ca-file", otherHost.caFile()},
         {},
         "GET " + lists + ": SSL certificate problem"},
        {"an unreachable host",
         {"--resource-host", refused},
         {},
         "GET https://" + refused + "/Quillmoor/Android/debug_users.txt: Failed to connect"},
        {"a host that answers 404",
         {"--resource-host", "127.0.0.1:" + std::to_string(otherHost.port()), "--ca-file",
          otherHost.caFile()},
         {},
         "GET https://127.0.0.1:" + std::to_string(otherHost.port()) +
             "/Quillmoor/Android/debug_users.txt: HTTP status 404"},
        {"a proxy variable that points nowhere",
         {},
         {"https_proxy=http://" + refused},
         "GET " + lists + ": "},
        {"a manifest that is an error page",
         {},
         {},
         "the manifest " + rootUrl() +
             "/1.0/4/HotUpdate/hot_files.json is not "
             "a manifest"},
    };
    for (const FailedStart& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        // Only the manifest case damages the published files. The damage lasts to the end of the
        // test, which the other cases would not notice, since they fail at an earlier file.
        if (kind.cause.rfind("the manifest", 0) == 0) {
            // What a host in front of a failing back end answers with a 200.
            quilltest::writeText(base / "HotUpdate" / "hot_files.json",
                                 "<html><body>503 Service Unavailable</body></html>");
        }
        quilltest::PlayerProcess player(QUILL_PLAYER, options(kind.args, kind.trustHost), kind.env);
        // Status 1 is a failed start-up, as against 64 for a command line that was refused.
        EXPECT_EQ(player.finish(), 1) << player.output();
        // Only the start of the last line is compared, so the text of the TLS or network error may
        // go on after the cause.
        EXPECT_EQ(
            player.lastLine().rfind("quill-player: the first failure on the way: " + kind.cause, 0),
            0u)
            << player.output();
        if (!kind.env.empty()) {
            EXPECT_NE(player.lastLine().find("(" + kind.env[0] + ")"), std::string::npos)
                << player.lastLine();
        }
    }
}

TEST_F(PlayerTest, QuietLogIsOffForZero) {
    // The refused host makes each run fail and log an error, which gives the quiet setting
    // something to hide. The error must show for "0" and for an empty value, and be missing for
    // "1" and "yes".
    for (const std::string value : {"0", "", "1", "yes"}) {
        quilltest::PlayerProcess player(QUILL_PLAYER, options({"--resource-host", refusedHost()}),
                                        {"QUILL_LOG_QUIET=" + value});
        EXPECT_EQ(player.finish(), 1);
        const bool logged = player.output().find("[error] UserAID:") != std::string::npos;
        EXPECT_EQ(logged, value == "0" || value.empty()) << "QUILL_LOG_QUIET=" << value;
    }
}

TEST_F(PlayerTest, AStartedGameWithNothingInFlightSleepsBetweenFrames) {
    quilltest::PlayerProcess player(QUILL_PLAYER, options());
    ASSERT_TRUE(player.waitFor("Quillmoor.SampleGame start scene started")) << player.output();
    // Taken after the start line has appeared, so the cost of the start-up is not counted.
    const auto before = player.cpuTime();
    std::this_thread::sleep_for(2s);
    const auto idle = player.cpuTime() - before;
    player.signal(SIGTERM);
    // The player ends itself with 143, which is 128 + 15. Had SIGTERM killed it outright, finish()
    // would return -15.
    EXPECT_EQ(player.finish(), 143) << player.output();
    // Two seconds of frames at 60 a second within a few per cent of a core. Read before the
    // quit: the sanitizers' checks at exit take more than the frames.
    EXPECT_LT(idle, 100ms) << player.output();
}

// A signal, the exit status it must lead to (128 plus its number: 130 for 2, 143 for 15) and the
// exact last line of output.
struct StopCase {
    int signal;
    int status;
    std::string line;
};

TEST_F(PlayerTest, SigintAndSigtermEndTheRunAsAQuit) {
    for (const StopCase& stop : {StopCase{SIGINT, 130,
                                          "quill-player: SIGINT: quit at the end of "
                                          "the frame"},
                                 StopCase{SIGTERM, 143,
                                          "quill-player: SIGTERM: quit at the end "
                                          "of the frame"}}) {
        // Removes what the run before saved, so the preferences read below must come from this
        // run.
        fs::remove_all(dir.path() / "data");
        quilltest::PlayerProcess player(QUILL_PLAYER, options());
        // A signal sent before this line shows up could hit the start-up instead of a running
        // game.
        ASSERT_TRUE(player.waitFor("Quillmoor.SampleGame start scene started")) << player.output();
        player.signal(stop.signal);
        EXPECT_EQ(player.finish(), stop.status) << player.output();
        EXPECT_EQ(player.lastLine(), stop.line);
        // The quit saved the preferences the start-up set.
        EXPECT_NE(
            quilltest::readText(dir.path() / "data" / "preferences.json").find("LocalCatalogHash"),
            std::string::npos);
    }
}

TEST_F(PlayerTest, AFetchLongerThanASecondShowsItsProgressOnceASecond) {
    const fs::path stored = base / "HotUpdate" / "Codes" / "Quillmoor.SampleGame.so";
    const std::string body = quilltest::readText(stored);
    // The server sends 1000 bytes of the module and then holds the rest back. The fetch stays
    // unfinished, so the progress line repeats with the same numbers and can be counted.
    server.stallAfter("/Quillmoor/Android/1.0/4/HotUpdate/Codes/Quillmoor.SampleGame.so", body,
                      1000);
    quilltest::PlayerProcess player(QUILL_PLAYER, options());
    // Ends in a newline, so a line counts only when it is complete.
    const std::string line = "[info] fetching " + rootUrl() +
                             "/1.0/4/HotUpdate/Codes/Quillmoor.SampleGame.so: 1000 of " +
                             std::to_string(body.size()) + " bytes\n";
    ASSERT_TRUE(player.waitFor(line)) << player.output();
    const auto shownAt = std::chrono::steady_clock::now();
    // Room for two more lines a second apart, with half a second to spare.
    std::this_thread::sleep_for(2500ms);
    player.signal(SIGINT);
    // Measured rather than taken as 2.5 s, because a busy machine may sleep longer and so show
    // more lines.
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - shownAt).count();
    // The quit must also work in the middle of a fetch. finish() reads the remaining output, so
    // the count below includes the last lines.
    EXPECT_EQ(player.finish(), 130) << player.output();
    std::size_t shown = 0;
    for (auto at = player.output().find(line); at != std::string::npos;
         at = player.output().find(line, at + 1)) {
        ++shown;
    }
    EXPECT_GE(shown, 2u) << player.output();
    // One line at the start and one for each full second after it: 2.5 s allows at most 3. The
    // lower bound of 2 shows that the line repeats at all.
    EXPECT_LE(static_cast<double>(shown), seconds + 1) << player.output();
}

}  // namespace
