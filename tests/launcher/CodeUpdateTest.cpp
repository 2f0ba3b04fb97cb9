// The code-module update: manifest, digest checks, progress code 3 and the two maps.
#include <sys/inotify.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <map>

#include "net/Utility.h"
#include "tests/launcher/LauncherFixture.h"
#include "tests/support/ClearTextPort.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;
using File = ResourceHostPublisher::File;

const Progress kP0{0, ""}, kP1{1, ""}, kP2{2, ""}, kP4{4, ""};

class CodeUpdateTest : public LauncherTest {
protected:
    static std::vector<File> fiveModules() {
        return {moduleFile("game.bytes", QUILL_MODULE_SAMPLE_GAME),
                moduleFile("plain.bytes", QUILL_MODULE_SAMPLE_PLAIN),
                moduleFile("echo-a.bytes", QUILL_FIXTURE_ECHO_A),
                moduleFile("echo-b.bytes", QUILL_FIXTURE_ECHO_B),
                moduleFile("namespaced.bytes", QUILL_FIXTURE_NAMESPACED)};
    }
    static File image(const std::string& name) {
        return {name, Bytes(name.begin(), name.end())};  // the loader only logs what it makes of it
    }
    fs::path hostCodes() const { return host.baseFolder() / "HotUpdate" / "Codes"; }
    fs::path hostAots() const { return host.baseFolder() / "HotUpdate" / "AOTs"; }
    fs::path local(const std::string& name) const { return data() / "HotUpdate" / name; }
    void writeManifest(const nlohmann::json& manifest) {
        writeText(host.baseFolder() / "HotUpdate" / "hot_files.json", manifest.dump());
    }
    std::vector<std::string> fetchedUnderHotUpdate() const {
        std::vector<std::string> out;
        for (const auto& path : requestPaths()) {
            if (path.find("/HotUpdate/") != std::string::npos) {
                out.push_back(path.substr(path.find("/HotUpdate/") + 11));
            }
        }
        return out;
    }
    static Entries entries(const std::vector<File>& files) {
        Entries out;
        for (const auto& f : files) {
            out.emplace_back(f.name, f.bytes);
        }
        return out;
    }
};

TEST_F(CodeUpdateTest, FirstStartFetchesEveryFileThenAllAreCurrent) {
    const std::vector<File> modules = {moduleFile("game.bytes", QUILL_MODULE_SAMPLE_GAME),
                                       moduleFile("plain.bytes", QUILL_MODULE_SAMPLE_PLAIN)};
    const std::vector<File> images = {image("core.aot"), image("ui.aot")};
    host.publishModules(modules, images);

    startLauncher();
    EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, {3, "1/2"}, {3, "2/2"}, kP4}));
    EXPECT_EQ(fetchedUnderHotUpdate(),
              (std::vector<std::string>{"hot_files.json", "Codes/game.bytes", "Codes/plain.bytes",
                                        "AOTs/core.aot", "AOTs/ui.aot"}));
    EXPECT_EQ(dlls, entries(modules));
    EXPECT_EQ(aots, entries(images));
    for (const std::string name : {"game.bytes", "plain.bytes", "core.aot", "ui.aot"}) {
        EXPECT_EQ(Utility::GetFileHash(local(name).string()),
                  Utility::GetFileHash((name.ends_with(".aot") ? hostAots() : hostCodes()) / name))
            << name;
    }
    EXPECT_TRUE(startSceneRequested());

    log.clear();
    startLauncher();
    EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, kP4}));
    EXPECT_EQ(fetchedUnderHotUpdate(), std::vector<std::string>{"hot_files.json"});
    for (const std::string name : {"game.bytes", "plain.bytes", "core.aot", "ui.aot"}) {
        EXPECT_EQ(log.count("============= Need NOT Update " + name), 1u) << name;
        EXPECT_EQ(log.count("============= Need Update " + name), 0u) << name;
    }
    EXPECT_EQ(dlls, entries(modules));
    EXPECT_EQ(aots, entries(images));
}

// Counts, per file of a folder, the times the file was opened for reading only and closed again,
// as the kernel reports them.
class ReadOpens {
public:
    explicit ReadOpens(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Opens are watched too, so that two reads in a row are not merged into one event.
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0) << folder;
    }
    ~ReadOpens() { close(fd_); }
    ReadOpens(const ReadOpens&) = delete;
    ReadOpens& operator=(const ReadOpens&) = delete;

    std::map<std::string, int> take() {
        std::map<std::string, int> counts;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && (event->mask & IN_CLOSE_NOWRITE)) {
                    ++counts[event->name];
                }
                p += sizeof(inotify_event) + event->len;
            }
        }
        return counts;
    }

private:
    int fd_;
};

TEST_F(CodeUpdateTest, EachStoredFileIsReadThroughOneOpen) {
    host.publishModules({moduleFile("game.bytes", QUILL_MODULE_SAMPLE_GAME),
                         moduleFile("plain.bytes", QUILL_MODULE_SAMPLE_PLAIN)},
                        {image("core.aot")});
    fs::create_directories(data() / "HotUpdate");
    const std::map<std::string, int> once = {
        {"game.bytes", 1}, {"plain.bytes", 1}, {"core.aot", 1}};
    ReadOpens opens(data() / "HotUpdate");

    startLauncher();  // each file is fetched, then read for its digest and its bytes
    ASSERT_TRUE(raised(4));
    EXPECT_EQ(opens.take(), once);

    startLauncher();  // nothing to fetch
    ASSERT_TRUE(raised(4));
    EXPECT_EQ(fetchedUnderHotUpdate(), std::vector<std::string>{"hot_files.json"});
    EXPECT_EQ(opens.take(), once);
}

TEST_F(CodeUpdateTest, ProgressCountsOnlyFetchedCodeModules) {
    const auto modules = fiveModules();
    host.publishModules(modules, {image("core.aot")});
    for (const std::string name : {"game.bytes", "echo-a.bytes", "namespaced.bytes"}) {
        fs::create_directories(data() / "HotUpdate");
        fs::copy_file(hostCodes() / name, local(name));
    }
    writeText(local("echo-b.bytes"), "an older version");

    startLauncher();
    EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, {3, "1/5"}, {3, "2/5"}, kP4}));
    EXPECT_EQ(fetchedUnderHotUpdate(),
              (std::vector<std::string>{"hot_files.json", "Codes/plain.bytes", "Codes/echo-b.bytes",
                                        "AOTs/core.aot"}));
    EXPECT_EQ(dlls, entries(modules)) << "manifest order";
}

// Manifests whose second module cannot be brought up to date: the update fails, nothing of that
// module is held, and the start-up stops before the loader.
TEST_F(CodeUpdateTest, FileThatDoesNotMatchItsDigestFailsTheUpdate) {
    struct Case {
        const char* label;
        std::function<void(nlohmann::json&)> spoil;
        bool fetched = true;  // an empty digest equals that of the missing file: no fetch
    };
    const std::vector<Case> cases = {
        {"content changed on the host",
         [&](nlohmann::json&) { writeText(hostCodes() / "plain.bytes", "tampered"); }},
        {"digest in upper case",
         [](nlohmann::json& m) {
             std::string hash = m["dlls"][1]["hash"];
             for (char& c : hash) {
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             }
             m["dlls"][1]["hash"] = hash;
         }},
        {"empty digest", [](nlohmann::json& m) { m["dlls"][1]["hash"] = ""; }, false},
        {"file missing on the host",
         [&](nlohmann::json&) { fs::remove(hostCodes() / "plain.bytes"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(data() / "HotUpdate");
        const std::vector<File> modules = {moduleFile("game.bytes", QUILL_MODULE_SAMPLE_GAME),
                                           moduleFile("plain.bytes", QUILL_MODULE_SAMPLE_PLAIN)};
        host.publishModules(modules, {image("core.aot")});
        auto manifest =
            nlohmann::json::parse(readText(host.baseFolder() / "HotUpdate" / "hot_files.json"));
        c.spoil(manifest);
        writeManifest(manifest);

        startLauncher();
        std::vector<Progress> codes = {kP0, kP1, kP2, {3, "1/2"}};
        std::vector<std::string> fetched = {"hot_files.json", "Codes/game.bytes"};
        if (c.fetched) {
            codes.push_back({3, "2/2"});
            fetched.push_back("Codes/plain.bytes");
        }
        EXPECT_EQ(progress, codes);
        EXPECT_FALSE(startSceneRequested());
        ASSERT_TRUE(loading);
        EXPECT_EQ(dlls, entries({modules[0]})) << "only the entry before the failing one";
        EXPECT_TRUE(aots.empty());
        EXPECT_EQ(fetchedUnderHotUpdate(), fetched);
    }
}

TEST_F(CodeUpdateTest, NamesThatAreNotPlainFileNamesAreRefusedBeforeAnyFetch) {
    const auto game = moduleFile("game.bytes", QUILL_MODULE_SAMPLE_GAME);
    host.publishModules({game}, {});
    const std::string gameHash = Utility::GetFileHash((hostCodes() / "game.bytes").string());
    // Files that a fetch of the refused names would reach.
    writeText(host.baseFolder() / "HotUpdate" / "x", "outside");
    writeText(hostCodes() / "a" / "b", "nested");
    for (const bool inAots : {false, true}) {
        // Each name, and how the log line shows it.
        const std::vector<std::pair<std::string, std::string>> names = {
            {"", ""},
            {".", "."},
            {"..", ".."},
            {"a/b", "a/b"},
            {"a\\b", "a\\b"},
            {"../x", "../x"},
            // Cut at the NUL, these would fetch the folder's URL and game.bytes under another name.
            {std::string("\0", 1), "\\u0000"},
            {std::string("game.bytes\0.x", 13), "game.bytes\\u0000.x"},
            {"game\tbytes", "game\\u0009bytes"},
            {"game\r\nbytes", "game\\u000D\\u000Abytes"},
            {"game\x7F", "game\\u007F"},
            {"game\xC2\x80", "game\\u0080"},  // U+0080, the first C1 control
            {"game\xC2\x85", "game\\u0085"},
            {"game\xC2\x9F", "game\\u009F"},  // U+009F, the last
        };
        for (const auto& [name, shown] : names) {
            SCOPED_TRACE(std::string(inAots ? "aots: \"" : "dlls: \"") + shown + "\"");
            fs::remove_all(data());
            fs::create_directories(data());
            nlohmann::json bad = {{"file", name}, {"hash", gameHash}};
            nlohmann::json manifest = {{"zip", true},
                                       {"dlls", nlohmann::json::array()},
                                       {"aots", nlohmann::json::array()}};
            if (inAots) {
                manifest["dlls"].push_back({{"file", "game.bytes"}, {"hash", gameHash}});
                manifest["aots"].push_back(bad);
            } else {
                manifest["dlls"].push_back(bad);
                manifest["dlls"].push_back({{"file", "game.bytes"}, {"hash", gameHash}});
            }
            writeManifest(manifest);

            startLauncher();
            const std::vector<std::string> fetched =
                inAots ? std::vector<std::string>{"hot_files.json", "Codes/game.bytes"}
                       : std::vector<std::string>{"hot_files.json"};
            EXPECT_EQ(fetchedUnderHotUpdate(), fetched);
            std::vector<Progress> codes = {kP0, kP1, kP2};
            if (inAots) {
                codes.push_back({3, "1/1"});
            }
            EXPECT_EQ(progress, codes);
            EXPECT_FALSE(startSceneRequested());
            EXPECT_EQ(log.count("============= Refused manifest entry, not a plain file name: \"" +
                                shown + "\""),
                      1u);
            EXPECT_TRUE(aots.empty());
            // Nothing was written for the refused entry, inside the folder or beside it.
            std::vector<std::string> written;
            for (const auto& e : fs::recursive_directory_iterator(data())) {
                if (e.is_regular_file()) {
                    written.push_back(fs::relative(e.path(), data()).string());
                }
            }
            std::erase_if(written, [](const std::string& p) { return p.starts_with("down/"); });
            EXPECT_EQ(written, inAots ? std::vector<std::string>{"HotUpdate/game.bytes"}
                                      : std::vector<std::string>{});
            log.clear();
        }
    }
}

TEST_F(CodeUpdateTest, StoredOrDecompressedBytesAsTheManifestSays) {
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zip true" : "zip false");
        fs::remove_all(data() / "HotUpdate");
        const auto game = moduleFile("game.bytes", QUILL_MODULE_SAMPLE_GAME);
        const File aot = image("core.aot");
        host.publishModules({game}, {aot}, zip);
        startLauncher();
        ASSERT_TRUE(raised(4));
        EXPECT_EQ(dlls, entries({game}));
        EXPECT_EQ(aots, entries({aot}));
        const Bytes stored = readBytes(local("game.bytes"));
        EXPECT_EQ(stored, readBytes(hostCodes() / "game.bytes"));
        EXPECT_EQ(stored == game.bytes, !zip) << "the local file is kept as stored";
    }
}

TEST_F(CodeUpdateTest, StoredFileThatDoesNotDecompressStopsTheStartUp) {
    host.publishModules({moduleFile("game.bytes", QUILL_MODULE_SAMPLE_GAME)}, {}, false);
    auto manifest =
        nlohmann::json::parse(readText(host.baseFolder() / "HotUpdate" / "hot_files.json"));
    manifest["zip"] = true;
    writeManifest(manifest);

    startLauncher();
    EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, {3, "1/1"}}));
    EXPECT_FALSE(startSceneRequested());
    EXPECT_TRUE(dlls.empty());
}

TEST_F(CodeUpdateTest, NameListedTwiceKeepsOnePlaceWithTheBytesReadLast) {
    const auto first = moduleFile("twice.bytes", QUILL_MODULE_SAMPLE_PLAIN);
    const auto last = moduleFile("twice.bytes", QUILL_FIXTURE_ECHO_A);
    const auto other = moduleFile("other.bytes", QUILL_FIXTURE_ECHO_B);
    host.publishModules({last, other}, {});
    const std::string lastHash = Utility::GetFileHash((hostCodes() / "twice.bytes").string());
    const std::string otherHash = Utility::GetFileHash((hostCodes() / "other.bytes").string());
    host.publishModules({first}, {});
    const std::string firstHash = Utility::GetFileHash((hostCodes() / "twice.bytes").string());
    writeManifest({{"zip", true},
                   {"dlls",
                    {{{"file", "twice.bytes"}, {"hash", firstHash}},
                     {{"file", "other.bytes"}, {"hash", otherHash}},
                     {{"file", "twice.bytes"}, {"hash", lastHash}}}},
                   {"aots", nlohmann::json::array()}});
    // The host replaces the file once the first copy has arrived.
    onCode = [&](int code, const std::string& text) {
        if (code == 3 && text == "1/3") {
            Utility::ZipToFile(last.bytes, (hostCodes() / "twice.bytes").string());
        }
    };

    startLauncher();
    EXPECT_EQ(progress,
              (std::vector<Progress>{kP0, kP1, kP2, {3, "1/3"}, {3, "2/3"}, {3, "3/3"}, kP4}));
    EXPECT_EQ(dlls, (Entries{{"twice.bytes", last.bytes}, {"other.bytes", other.bytes}}));
}

// Stored files are digested ahead, all together; a name listed again after its first entry
// fetched a new copy is digested again, so the copy just fetched is not fetched twice.
TEST_F(CodeUpdateTest, NameListedTwiceAfterItsFetchIsCurrent) {
    const auto module = moduleFile("twice.bytes", QUILL_MODULE_SAMPLE_PLAIN);
    host.publishModules({module}, {});
    const std::string hash = Utility::GetFileHash((hostCodes() / "twice.bytes").string());
    writeManifest(
        {{"zip", true},
         {"dlls",
          {{{"file", "twice.bytes"}, {"hash", hash}}, {{"file", "twice.bytes"}, {"hash", hash}}}},
         {"aots", nlohmann::json::array()}});
    writeText(local("twice.bytes"), "an older copy");

    startLauncher();
    EXPECT_EQ(fetchedUnderHotUpdate(),
              (std::vector<std::string>{"hot_files.json", "Codes/twice.bytes"}));
    EXPECT_EQ(dlls, (Entries{{"twice.bytes", module.bytes}}));
    EXPECT_TRUE(raised(4));
}

TEST_F(CodeUpdateTest, ManifestThatFailsOrCannotBeReadLoadsNothing) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"failed fetch", std::nullopt},
        {"blank", " \r\n"},
        {"not JSON", "dlls: game.bytes"},
        {"a field of the wrong type", R"({"zip": "yes", "dlls": [{"file": "game.bytes"}]})"},
        {"an entry of the wrong type", R"({"dlls": [{"file": "game.bytes", "hash": 7}]})"},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        fs::remove(host.baseFolder() / "HotUpdate" / "hot_files.json");
        if (text) {
            writeText(host.baseFolder() / "HotUpdate" / "hot_files.json", *text);
        }
        startLauncher();
        EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, kP4}));
        EXPECT_TRUE(mapsSeen);
        EXPECT_TRUE(dlls.empty());
        EXPECT_TRUE(aots.empty());
        EXPECT_EQ(fetchedUnderHotUpdate(), std::vector<std::string>{"hot_files.json"});
        EXPECT_TRUE(startSceneRequested());
    }
}

// A host (or anyone before it) that sends a fetch to clear text: the fetch fails there, before a
// byte goes over the clear-text port, and nothing is taken from it.
TEST_F(CodeUpdateTest, AFetchRedirectedToClearTextFailsAndNothingFromItIsLoaded) {
    quilltest::ClearTextPort clear;
    const auto game = moduleFile("game.bytes", QUILL_MODULE_SAMPLE_GAME);
    host.publishModules({game}, {});
    const std::string manifest = rootPath("/1.0/4/HotUpdate/hot_files.json");
    const std::string module = rootPath("/1.0/4/HotUpdate/Codes/game.bytes");

    // The start scene is checked by the last request made, so the start that requests none
    // comes first.
    server.redirect(module, clear.url(module), 307);
    startLauncher();
    EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, {3, "1/1"}}));
    EXPECT_TRUE(dlls.empty());
    EXPECT_FALSE(fs::exists(local("game.bytes")));
    EXPECT_FALSE(startSceneRequested());

    server.clearRoutes();
    server.serveFolder(documentRoot.path());
    server.redirect(manifest, clear.url(manifest));
    startLauncher();
    EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, kP4}));
    EXPECT_TRUE(mapsSeen);
    EXPECT_TRUE(dlls.empty());
    EXPECT_EQ(fetchedUnderHotUpdate(), std::vector<std::string>{"hot_files.json"});
    EXPECT_TRUE(startSceneRequested()) << "a failed manifest is no failure";
    EXPECT_EQ(clear.connections(), 0);
}

// The local folder is a file: the module's fetch ends without calling back; the wait still ends
// and the update fails on the missing file.
TEST_F(CodeUpdateTest, FetchThatEndsWithoutCallbackFailsTheUpdate) {
    host.publishModules({moduleFile("game.bytes", QUILL_MODULE_SAMPLE_GAME)}, {});
    writeText(data() / "HotUpdate", "a file where the folder should be");

    startLauncher();
    EXPECT_EQ(progress, (std::vector<Progress>{kP0, kP1, kP2, {3, "1/1"}}));
    EXPECT_FALSE(startSceneRequested());
    EXPECT_TRUE(dlls.empty());
}

}  // namespace
}  // namespace launchertest
