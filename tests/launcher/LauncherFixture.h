#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Ref.h"
#include "launcher/Loading.h"
#include "launcher/OrderedByteMap.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"
#include "tools/publish/ResourceHostPublisher.h"

namespace launchertest {

using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::pair<std::string, Bytes>>;

// The program's one resource host, made once: each test names it to the launcher.
quilltest::TestHttpsServer& resourceHost();

struct Progress {
    int code;
    std::string text;
    friend bool operator==(const Progress&, const Progress&) = default;
};
void PrintTo(const Progress& p, std::ostream* os);

Bytes readBytes(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);

// The modules built for the tests, as a publisher stores them.
ResourceHostPublisher::File moduleFile(const std::string& name, const char* builtPath);

// A device running the launcher's scene against a resource host laid out in a folder of its own.
class LauncherTest : public ::testing::Test {
protected:
    LauncherTest();
    ~LauncherTest() override;

    // One start of the installed program on this device: fresh process-wide settings, a new
    // launcher scene, frames until the start-up has stopped or the start scene replaced it.
    void startLauncher();
    // The same start, left at its first step: the test steps the frames.
    void openLauncher();

    // "https://127.0.0.1:<port>/Quillmoor/Android" followed by `rest`.
    std::string rootUrl(const std::string& rest = "") const;
    // The request path of a file below the root.
    static std::string rootPath(const std::string& rest);
    std::filesystem::path data() const;
    // The paths of the requests of the last start, in order.
    std::vector<std::string> requestPaths() const;
    // Error-level log lines written between two progress codes of the last start.
    std::vector<std::string> linesBetween(int fromCode, int toCode) const;
    bool startSceneRequested() const;
    bool raised(int code) const;

    quilltest::TestHttpsServer& server;
    quilltest::TempDir documentRoot;
    ResourceHostPublisher host;
    // The desktop stand-in answers as a test device.
    quilltest::TestPlayer player{[](engine::PlayerSettings& s) {
        s.sdkStandIn.channel = "test";
        s.sdkStandIn.androidId = "ABCDEF0123";
        s.sdkStandIn.versionName = "1.2.3";
    }};
    quilltest::LogCapture log;

    engine::Ref<Loading> loading;
    std::vector<Progress> progress;
    // The two maps as they stood at code 4, else when the start-up stopped.
    Entries dlls;
    Entries aots;
    bool mapsSeen = false;
    // The switches as the loading sequence found them (at code 1).
    bool debugAtLoading = false;
    std::string baseAtLoading;
    // Called on every progress code after it was recorded.
    std::function<void(int, const std::string&)> onCode;

private:
    static void forgetAndroidBridge();
    void onProgress(int code, const std::string& text);
    void takeMaps();
    engine::Delegate<void(int, const std::string&)> handler_;
    std::vector<std::size_t> logAtCode_;
};

}  // namespace launchertest
