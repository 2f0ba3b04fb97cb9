#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Player.h"

namespace quilltest {

// A file's whole content as bytes in a string; "" when it cannot be read.
std::string readText(const std::filesystem::path& path);
// Writes `text` to a file, making its folder; replaces what was there.
void writeText(const std::filesystem::path& path, const std::string& text);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Records every log line while alive.
class LogCapture {
public:
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    const std::vector<Line>& lines() const { return lines_; }
    // Texts of the lines, optionally only those of one level.
    std::vector<std::string> texts() const;
    std::vector<std::string> texts(engine::LogLevel level) const;
    bool contains(const std::string& text) const;
    std::size_t count(const std::string& text) const;
    void clear() { lines_.clear(); }

private:
    void onLog(const std::string& text, const std::string& stack, engine::LogLevel level);
    engine::Log::Handler handler_;
    std::vector<Line> lines_;
};

// The player's Java class of the test classes (tests/jni/java) and of the desktop stand-in.
inline constexpr const char* kPlayerJavaClass = "com.quillmoor.engine.PlayerActivity";

// A player whose folders lie in a temporary folder of its own, with the desktop stand-in of the
// publisher's SDK set up as the installed program has it.
class TestPlayer {
public:
    using Adjust = std::function<void(engine::PlayerSettings&)>;
    // `adjust` may change the settings before the player starts.
    explicit TestPlayer(const Adjust& adjust = {});
    engine::Player& operator*() { return *player_; }
    engine::Player* operator->() { return player_.get(); }
    const TempDir& root() const { return root_; }
    // Steps `frames` frames of a fixed time.
    void frames(int count, float deltaTime = 1.0f / 60);

private:
    TempDir root_;
    std::unique_ptr<engine::Player> player_;
};

}  // namespace quilltest
