/*
 * Gives tests their surroundings: whole-file reading and writing, a temporary folder, a record of
 * log lines, and a running player. The classes tie what they set up to their own lifetime, so a
 * test needs no cleanup code. TestPlayer builds on TempDir, placing its data, cache and read-only
 * folders below one root, and then steps the player frame by frame on request.
 */
#include "tests/support/TestEnv.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "sdk/core/AndroidBridge.h"

namespace quilltest {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quill-test-XXXXXX").string();
    // mkdtemp writes the final name over the six X's, so it needs a writable buffer, and `pattern`
    // holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() : handler_(engine::Log::Handler::bind<&LogCapture::onLog>(this)) {
    engine::Log::addHandler(handler_);
}

LogCapture::~LogCapture() {
    // The handler is bound to this object, so it must be unregistered before the object goes.
    engine::Log::removeHandler(handler_);
}

void LogCapture::onLog(const std::string& text, const std::string&, engine::LogLevel level) {
    lines_.push_back({level, text});
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        out.push_back(l.text);
    }
    return out;
}

std::vector<std::string> LogCapture::texts(engine::LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        if (l.level == level) {
            out.push_back(l.text);
        }
    }
    return out;
}

bool LogCapture::contains(const std::string& text) const {
    return count(text) > 0;
}

std::size_t LogCapture::count(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& l : lines_) {
        // A line counts only when its whole text is equal: "abc" does not match a line "abcd".
        n += l.text == text;
    }
    return n;
}

TestPlayer::TestPlayer(const Adjust& adjust) {
    engine::PlayerSettings s;
    s.folders.persistentData = root_.path() / "data";
    s.folders.temporaryCache = root_.path() / "cache";
    s.folders.readOnlyData = root_.path() / "readonly";
    std::filesystem::create_directories(s.folders.persistentData);
    std::filesystem::create_directories(s.folders.temporaryCache);
    std::filesystem::create_directories(s.folders.readOnlyData);
    s.playerJavaClass = kPlayerJavaClass;
    s.sdkStandIn.sdkClasses = {Kv::AndroidBridge::kBridgeClass};
    // Runs after the defaults, so it can override each of them; a folder it points elsewhere is
    // not created here.
    if (adjust) {
        adjust(s);
    }
    player_ = std::make_unique<engine::Player>(std::move(s));
}

void TestPlayer::frames(int count, float deltaTime) {
    for (int i = 0; i < count; ++i) {
        player_->step(deltaTime);
    }
}

}  // namespace quilltest
