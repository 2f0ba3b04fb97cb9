// What a start-up writes, line by line, against one host: a first start, a start with nothing
// to update, and a start whose fetched module fails its digest. The lines are compared with a
// recorded log, so a change to the update path cannot reorder, add or drop a line or a code.
// The loader keeps its modules for the whole process, so the recorded lines hold for this test
// run in a process of its own, as ctest runs it.
#include <regex>
#include <sstream>

#include "engine/code/MetadataImage.h"
#include "tests/launcher/LauncherFixture.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

class StartupLogTest : public LauncherTest {
protected:
    StartupLogTest() {
        onCode = [this](int code, const std::string& text) {
            marks_.push_back({log.lines().size(), "progress " + std::to_string(code) + " " + text});
        };
    }

    // The last start's log lines and progress codes in the order they came, with what differs
    // from run to run (the server's port, the device's folders, digests of archives made for the
    // run, module sizes of this build) put in words.
    std::vector<std::string> transcript() {
        std::vector<std::string> out;
        const auto& lines = log.lines();
        std::size_t mark = 0;
        for (std::size_t i = from_; i <= lines.size(); ++i) {
            for (; mark < marks_.size() && marks_[mark].first == i; ++mark) {
                out.push_back(marks_[mark].second);
            }
            if (i < lines.size()) {
                out.push_back(levelName(lines[i].level) + " " + normalised(lines[i].text));
            }
        }
        from_ = lines.size();
        marks_.clear();
        return out;
    }

    std::string normalised(std::string text) const {
        text = replaceAll(std::move(text), "127.0.0.1:" + std::to_string(server.port()), "<host>");
        text = replaceAll(std::move(text), player.root().path().string(), "<root>");
        static const std::regex digest("[0-9a-f]{32}");
        static const std::regex size("^(Assembly\\.Load (?!all )\\S+) [0-9]+$");
        text = std::regex_replace(text, digest, "<md5>");
        return std::regex_replace(text, size, "$1 <size>");
    }

    static std::string replaceAll(std::string text, const std::string& from,
                                  const std::string& to) {
        for (auto at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    }

    static std::string levelName(engine::LogLevel level) {
        switch (level) {
            case engine::LogLevel::Error:
                return "[error]";
            case engine::LogLevel::Warning:
                return "[warning]";
            default:
                return "[info]";
        }
    }

    void publish() {
        host.writeDebugUsers("nobody\n");
        host.writeDebugVersions("0.0.1");
        host.writeUpdateConfig("test", R"({"release_path": ")" + rootUrl("/1.0/7") +
                                           R"(", "debug_path": ")" + rootUrl("/1.0/debug") +
                                           R"(", "config_chanel": true})");
        const fs::path catalog = documentRoot.path() / "catalog-source";
        writeText(catalog / "catalog.json", R"({"catalog": 1})");
        host.publishCatalog(catalog, "1.0/7");
        host.publishModules({moduleFile("Quillmoor.SampleGame.bytes", QUILL_MODULE_SAMPLE_GAME),
                             moduleFile("Quillmoor.SamplePlain.bytes", QUILL_MODULE_SAMPLE_PLAIN)},
                            {{"Quillmoor.Core.aot",
                              engine::MetadataImage{"Quillmoor.Core", {"List<int>"}}.encode()}},
                            true, "1.0/7");
    }

    static std::vector<std::string> recorded() {
        std::vector<std::string> out;
        std::istringstream in(readText(QUILL_STARTUP_LOG));
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }

private:
    std::vector<std::pair<std::size_t, std::string>> marks_;
    std::size_t from_ = 0;
};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

TEST_F(StartupLogTest, LinesAndCodesStayTheRecordedOnes) {
    publish();
    startLauncher();
    std::vector<std::string> first = transcript();
    first.insert(first.begin(), "== first start");
    startLauncher();
    std::vector<std::string> second = transcript();
    second.insert(second.begin(), "== nothing to update");

    // The stored module changes on the host and no longer matches its digest.
    const fs::path stored =
        host.baseFolder("1.0/7") / "HotUpdate" / "Codes" / "Quillmoor.SamplePlain.bytes";
    writeText(stored, "tampered");
    fs::remove(data() / "HotUpdate" / "Quillmoor.SamplePlain.bytes");
    startLauncher();
    std::vector<std::string> third = transcript();
    third.insert(third.begin(), "== a fetched module fails its digest");

    const std::vector<std::string> lines = join({first, second, third});
    EXPECT_EQ(lines, recorded());
    if (lines != recorded()) {
        // Beside the test's working folder, to compare with the recorded log by hand.
        std::string text;
        for (const auto& line : lines) {
            text += line + "\n";
        }
        writeText(std::filesystem::current_path() / "startup-log.actual.txt", text);
    }
}

}  // namespace
}  // namespace launchertest
