// Start-up, switches and the loading sequence, against the test resource host.
#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <tuple>

#include "engine/AssetSystem.h"
#include "engine/SceneObject.h"
#include "engine/android/HostSdkStandIn.h"
#include "engine/base/Errors.h"
#include "engine/code/MetadataImage.h"
#include "engine/http/HttpClient.h"
#include "launcher/Consts.h"
#include "tests/launcher/LauncherFixture.h"

namespace launchertest {
namespace {

const Progress kP0{0, ""}, kP1{1, ""}, kP2{2, ""}, kP4{4, ""};

// The host program names the resource host; only a plain host and port may go into the root.
TEST(ResourceHostTest, APlainHostReplacesTheRootAndAnythingElseIsRefused) {
    Consts::SetResourceHost("res.example:8443");
    EXPECT_EQ(Consts::ResUrlRoot(), "https://res.example:8443/Quillmoor/Android");
    EXPECT_EQ(Consts::ResUrlBase(), "https://res.example:8443/Quillmoor/Android/1.0/4");
    EXPECT_EQ(Consts::ResUrl(), "https://res.example:8443/Quillmoor/Android/1.0/4/Android");
    for (const std::string bad : {"", "evil.example/x", "user@res.example", "res.example?q",
                                  "res.example#f", "a b", "https://res.example"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Consts::SetResourceHost(bad), engine::ArgumentError);
        EXPECT_EQ(Consts::ResUrlRoot(), "https://res.example:8443/Quillmoor/Android");
    }
    Consts::SetResourceHost("[::1]:443");
    EXPECT_EQ(Consts::ResUrlRoot(), "https://[::1]:443/Quillmoor/Android");
}

TEST_F(LauncherTest, RequestsRootFilesThenEverythingUnderTheChosenBase) {
    host.writeDebugUsers("nobody\n");
    host.writeDebugVersions("0.0.1");
    host.writeUpdateConfig("test", R"({"release_path": ")" + rootUrl("/1.0/7") +
                                       R"(", "debug_path": ")" + rootUrl("/1.0/debug") +
                                       R"(", "config_chanel": true, "isDebug": false})");
    const std::filesystem::path catalog = documentRoot.path() / "catalog-source";
    writeText(catalog / "catalog.json", R"({"catalog": 1})");
    host.publishCatalog(catalog, "1.0/7");
    const auto game = moduleFile("Quillmoor.SampleGame.bytes", QUILL_MODULE_SAMPLE_GAME);
    const ResourceHostPublisher::File image{
        "Quillmoor.Core.aot", engine::MetadataImage{"Quillmoor.Core", {"List<int>"}}.encode()};
    host.publishModules({game}, {image}, true, "1.0/7");

    startLauncher();

    EXPECT_EQ(requestPaths(), (std::vector<std::string>{
                                  rootPath("/debug_users.txt"),
                                  rootPath("/debug_version.txt"),
                                  rootPath("/1.0/update_config_test.json"),
                                  rootPath("/1.0/7/catalog_hash.txt"),
                                  rootPath("/1.0/7/catalog.zip"),
                                  rootPath("/1.0/7/HotUpdate/hot_files.json"),
                                  rootPath("/1.0/7/HotUpdate/Codes/Quillmoor.SampleGame.bytes"),
                                  rootPath("/1.0/7/HotUpdate/AOTs/Quillmoor.Core.aot"),
                              }));
    const std::regex busting("t[0-9]+=t");
    for (const auto& request : server.requests()) {
        EXPECT_TRUE(std::regex_match(request.query, busting))
            << request.path << "?" << request.query;
    }
    EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, {3, "1/1"}, kP4}));
    const auto loaderLines = linesBetween(3, 4);
    EXPECT_NE(std::find(loaderLines.begin(), loaderLines.end(), "Assembly.Load all 1"),
              loaderLines.end())
        << "code 4 comes after the loader ran";
    EXPECT_EQ(Consts::ResUrlBase(), rootUrl("/1.0/7"));
    EXPECT_TRUE(Consts::IsConfigForChanel());
    EXPECT_TRUE(log.contains("UserAID:ABCDEF0123"));
    EXPECT_TRUE(log.contains("version:1.2.3"));
    EXPECT_TRUE(log.contains(*Consts::UpdateConfigJson()));

    ASSERT_TRUE(mapsSeen);
    EXPECT_EQ(dlls, (Entries{{game.name, game.bytes}}));
    EXPECT_EQ(aots, (Entries{{image.name, image.bytes}}));
    EXPECT_TRUE(log.contains("Quillmoor.SampleGame init"));
    EXPECT_TRUE(startSceneRequested());
    const engine::SceneLoadHandle& start = engine::AssetSystem::current().lastSceneRequest();
    EXPECT_EQ(start.address(), "Assets/_Quill/Scenes/StartSceneNew.scene");
    EXPECT_EQ(start.mode(), engine::SceneLoadMode::Single);
    EXPECT_TRUE(start.activateOnLoad());
    EXPECT_EQ(start.priority(), 100);
    EXPECT_TRUE(player->scenes().findObject("StartScene"));
    EXPECT_FALSE(loading) << "the start scene replaces the launcher's scene";
}

TEST_F(LauncherTest, SecondStartGameCallDoesNothing) {
    onCode = [&](int code, const std::string&) {
        if (code == 2) {
            loading->StartGame();
        }
    };
    startLauncher();
    EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, kP4}));
    EXPECT_EQ(server.requests(rootPath("/debug_users.txt")).size(), 1u);
    EXPECT_EQ(server.requests(rootPath("/1.0/4/HotUpdate/hot_files.json")).size(), 1u);
}

// The progress event: no handler, a handler added twice, removed once, and changes made during
// a raise, which take effect from the next raise.
TEST(LoadingInvoke, HandlersAddedTwiceRunTwiceAndChangesDuringARaiseWaitForTheNext) {
    using Handler = Loading::ProgressHandler;
    std::vector<std::string> calls;
    Loading::LoadingInvoke.invoke(0, "");  // nothing added: nothing happens
    Handler counted([&](int code, const std::string& text) {
        calls.push_back("a" + std::to_string(code) + text);
    });
    Handler late(
        [&](int code, const std::string&) { calls.push_back("b" + std::to_string(code)); });
    Handler adder([&](int, const std::string&) { Loading::LoadingInvoke.add(late); });

    Loading::LoadingInvoke.add(counted);
    Loading::LoadingInvoke.add(counted);
    Loading::LoadingInvoke.invoke(3, "1/2");
    EXPECT_EQ(calls, (std::vector<std::string>{"a31/2", "a31/2"}));

    calls.clear();
    Loading::LoadingInvoke.remove(counted);
    Loading::LoadingInvoke.remove(late);  // not in the list: nothing changes
    Loading::LoadingInvoke.add(adder);
    Loading::LoadingInvoke.invoke(1, "");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1"})) << "the added handler waits for the next";
    Loading::LoadingInvoke.remove(adder);
    calls.clear();
    Loading::LoadingInvoke.invoke(2, "");
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b2"}));

    Loading::LoadingInvoke.remove(late);
    Loading::LoadingInvoke.remove(counted);
    EXPECT_FALSE(Loading::LoadingInvoke);
}

// What the debug lists and the update configuration choose, one start per case.
struct SwitchCase {
    const char* label;
    std::string androidId;
    std::string versionName;
    std::optional<std::string> users;     // nullopt: the fetch fails (404)
    std::optional<std::string> versions;  // likewise
    std::optional<std::string> config;    // likewise
    enum Base { Release, Debug, Default } base;
    bool debug;
    bool chanel = false;
};

TEST_F(LauncherTest, DebugListsAndUpdateConfigurationChooseTheBase) {
    const std::string release = rootUrl("/1.0/release");
    const std::string debug = rootUrl("/1.0/debug");
    const auto config = [&](bool isDebug) {
        return R"({"release_path": ")" + release + R"(", "debug_path": ")" + debug +
               R"(", "isDebug": )" + (isDebug ? "true" : "false") + "}";
    };
    const std::string id = "ABCDEF0123";
    const std::string ver = "1.2.3";
    using B = SwitchCase::Base;
    const std::vector<SwitchCase> cases = {
        {"spaces, letter case and CR LF still name the device", id, ver,
         "someone,\r\n  abcdef0123  \r\nother\r\n", std::nullopt, config(false), B::Debug, true},
        {"a list ending in a line feed matches an empty ID", "", ver, "someone\n", std::nullopt,
         config(false), B::Debug, true},
        {"two separators in a row give an empty piece", "", ver, "a,,b", std::nullopt,
         config(false), B::Debug, true},
        {"without an empty piece an empty ID matches nothing", "", ver, "someone", std::nullopt,
         config(false), B::Release, false},
        {"the version list names the version", id, ver, std::nullopt, " 0.9 ,1.2.3\r\n",
         config(false), B::Debug, true},
        {"a version list ending in a line feed matches an empty version", id, "", std::nullopt,
         "0.9\n", config(false), B::Debug, true},
        {"a list naming another device", id, ver, "ABCDEF01234,BCDEF0123", "1.2", config(false),
         B::Release, false},
        {"blank lists change nothing", id, ver, " \r\n\t", "", config(false), B::Release, false},
        {"failed lists change nothing", id, ver, std::nullopt, std::nullopt, config(false),
         B::Release, false},
        {"a failed version list keeps what the user list set", id, ver, id, std::nullopt,
         config(false), B::Debug, true},
        {"isDebug selects debug_path without the lists", id, ver, std::nullopt, std::nullopt,
         config(true), B::Debug, true},
        {"a listed device gets debug_path although isDebug is false", id, ver, "abcdef0123",
         std::nullopt, config(false), B::Debug, true},
        {"a blank release path falls back to the base", id, ver, std::nullopt, std::nullopt,
         R"({"release_path": "", "debug_path": ")" + debug + R"(", "isDebug": false})", B::Default,
         false},
        {"a white-space debug path falls back to the base", id, ver, id, std::nullopt,
         R"({"release_path": ")" + release + R"(", "debug_path": " \t "})", B::Default, true},
        {"absent paths fall back to the base", id, ver, std::nullopt, std::nullopt, "{}",
         B::Default, false},
        {"config_chanel is copied", id, ver, std::nullopt, std::nullopt,
         R"({"release_path": ")" + release + R"(", "config_chanel": true})", B::Release, false,
         true},
        {"a text that is not JSON leaves the defaults", id, ver, std::nullopt, std::nullopt,
         "release_path = nowhere", B::Default, false},
        {"a JSON array leaves the defaults", id, ver, std::nullopt, std::nullopt, "[1, 2]",
         B::Default, false},
        {"a field of the wrong type gives no record", id, ver, std::nullopt, std::nullopt,
         R"({"release_path": ")" + release + R"(", "config_chanel": "yes"})", B::Default, false},
        {"a wrong-typed isDebug gives no record", id, ver, std::nullopt, std::nullopt,
         R"({"release_path": ")" + release + R"(", "debug_path": ")" + debug +
             R"(", "isDebug": 1})",
         B::Default, false},
        {"a blank configuration leaves the defaults", id, ver, std::nullopt, std::nullopt, " \n",
         B::Default, false},
        {"a failed configuration leaves the defaults", id, ver, std::nullopt, std::nullopt,
         std::nullopt, B::Default, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto& sdk = player->service<engine::HostSdkStandIn>().settings();
        sdk.androidId = c.androidId;
        sdk.versionName = c.versionName;
        const auto place = [](const std::filesystem::path& file,
                              const std::optional<std::string>& text) {
            std::filesystem::remove(file);
            if (text) {
                writeText(file, *text);
            }
        };
        place(host.rootFolder() / "debug_users.txt", c.users);
        place(host.rootFolder() / "debug_version.txt", c.versions);
        place(host.rootFolder() / "1.0" / "update_config_test.json", c.config);

        startLauncher();

        ASSERT_TRUE(raised(1));
        EXPECT_EQ(debugAtLoading, c.debug);
        const std::string expected = c.base == B::Release ? release
                                     : c.base == B::Debug ? debug
                                                          : rootUrl("/1.0/4");
        EXPECT_EQ(baseAtLoading, expected);
        EXPECT_EQ(requestPaths().at(3).rfind(expected.substr(expected.find("/Quillmoor")), 0), 0u)
            << "the catalog digest is fetched from the chosen base";
        EXPECT_EQ(Consts::UpdateConfigJson(), c.config);
        EXPECT_EQ(Consts::IsConfigForChanel(), c.chanel);
        EXPECT_TRUE(log.contains(c.config.value_or("")))
            << "the configuration is logged as received";
    }
}

// A quit, or the launcher's object destroyed, while the start-up waits on one of its fetches ends
// the start-up there: nothing more is fetched or raised, and the suspended tasks end cleanly
// (under AddressSanitizer, what their awaits hold is freed once).
enum class Stop { Quit, DestroyLauncher };

class StoppedStartupTest : public LauncherTest,
                           public ::testing::WithParamInterface<std::tuple<const char*, Stop>> {};

TEST_P(StoppedStartupTest, EndsAtTheFetchItWaitsOn) {
    const auto [path, stop] = GetParam();
    host.writeDebugUsers("nobody");
    host.writeDebugVersions("0.0.1");
    host.writeUpdateConfig("test", R"({"release_path": ")" + rootUrl("/1.0/4") + R"("})");
    const std::filesystem::path catalog = documentRoot.path() / "catalog-source";
    writeText(catalog / "catalog.json", R"({"catalog": 1})");
    host.publishCatalog(catalog);
    const ResourceHostPublisher::File image{
        "Quillmoor.Core.aot", engine::MetadataImage{"Quillmoor.Core", {"List<int>"}}.encode()};
    host.publishModules({moduleFile("Quillmoor.SampleGame.bytes", QUILL_MODULE_SAMPLE_GAME)},
                        {image});
    const std::string stalled = rootPath(path);
    server.stall(stalled);

    openLauncher();
    ASSERT_TRUE(
        quilltest::stepUntilNet(*player, [&] { return !server.requests(stalled).empty(); }));
    const std::vector<std::string> fetched = requestPaths();
    const std::vector<Progress> raisedSoFar = progress;
    if (stop == Stop::Quit) {
        player->quit();
    } else {
        engine::destroy(loading->sceneObject());
    }
    player.frames(5);
    EXPECT_FALSE(loading);
    EXPECT_EQ(requestPaths(), fetched);
    EXPECT_EQ(progress, raisedSoFar);
    EXPECT_FALSE(startSceneRequested());
    EXPECT_EQ(player->service<engine::HttpClient>().activeRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EachFetch, StoppedStartupTest,
    ::testing::Combine(::testing::Values("/debug_users.txt", "/debug_version.txt",
                                         "/1.0/update_config_test.json", "/1.0/4/catalog_hash.txt",
                                         "/1.0/4/catalog.zip", "/1.0/4/HotUpdate/hot_files.json",
                                         "/1.0/4/HotUpdate/Codes/Quillmoor.SampleGame.bytes",
                                         "/1.0/4/HotUpdate/AOTs/Quillmoor.Core.aot"),
                       ::testing::Values(Stop::Quit, Stop::DestroyLauncher)),
    [](const auto& param) {
        std::string name = std::get<0>(param.param);
        name = name.substr(name.rfind('/') + 1);
        std::erase_if(name,
                      [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; });
        return name + (std::get<1>(param.param) == Stop::Quit ? "Quit" : "Destroyed");
    });

}  // namespace
}  // namespace launchertest
