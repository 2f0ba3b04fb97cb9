#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/text/Utf16.h"
#include "engine/view/ImmediateGui.h"
#include "engine/view/Screen.h"
#include "launcher/ConsoleToScreen.h"
#include "tests/support/TestEnv.h"

namespace {

using engine::ImmediateGui;

class ConsoleToScreenTest : public ::testing::Test {
protected:
    quilltest::TestPlayer player;
    engine::Ref<ConsoleToScreen> console =
        player->scenes().createObject("console")->addComponent<ConsoleToScreen>();

    void log(const std::string& text) { console->Log(text, "", engine::LogLevel::Info); }
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

TEST_F(ConsoleToScreenTest, LongLinesAreCutInPiecesOf120Units) {
    const std::string smile = "\xF0\x9F\x98\x80";  // two 16-bit units
    const std::string han = "\xE6\x97\xA5";        // one unit, three bytes
    struct Case {
        std::string message;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {repeat("a", 120), {repeat("a", 120)}},
        {repeat("a", 121), {repeat("a", 120), "a"}},
        {repeat("a", 240), {repeat("a", 120), repeat("a", 120)}},
        {"", {""}},
        {"a\n", {"a", ""}},
        {"x\r\n\ny", {"x\r", "", "y"}},
        {repeat(han, 121), {repeat(han, 120), han}},
        // A cut never falls inside a character: the pair moves to the next piece.
        {repeat("a", 119) + smile + "b", {repeat("a", 119), smile + "b"}},
    };
    for (const auto& c : cases) {
        auto object = player->scenes().createObject("c");
        auto fresh = object->addComponent<ConsoleToScreen>();
        fresh->Log(c.message, "stack", engine::LogLevel::Warning);
        EXPECT_EQ(fresh->lines(), c.lines) << c.message.size() << " bytes";
        for (const auto& line : fresh->lines()) {
            EXPECT_EQ(engine::utf16::sanitizeUtf8(line), line);
        }
        engine::destroy(*object);
    }
}

TEST_F(ConsoleToScreenTest, KeepsTheLast50LinesJoinedByLineFeeds) {
    for (int i = 1; i <= 51; ++i) {
        log("line " + std::to_string(i));
    }
    ASSERT_EQ(console->lines().size(), 50u);
    EXPECT_EQ(console->lines().front(), "line 2");
    EXPECT_EQ(console->lines().back(), "line 51");
    EXPECT_EQ(console->logText().substr(0, 14), "line 2\nline 3\n");

    std::string sixty;
    for (int i = 1; i <= 60; ++i) {
        sixty += (i > 1 ? "\n" : "") + std::string("m") + std::to_string(i);
    }
    log(sixty);
    ASSERT_EQ(console->lines().size(), 50u);
    EXPECT_EQ(console->lines().front(), "m11");
    EXPECT_EQ(console->lines().back(), "m60");
}

TEST_F(ConsoleToScreenTest, CollectsTheEngineLogOnlyWhileEnabled) {
    engine::Log::error("shown error");
    engine::Log::info("shown info");
    EXPECT_EQ(console->lines(), (std::vector<std::string>{"shown error", "shown info"}));

    console->setEnabled(false);
    engine::Log::info("while disabled");
    player.frames(1);
    EXPECT_TRUE(ImmediateGui::current().labels().empty()) << "nothing drawn while disabled";

    console->setEnabled(true);
    engine::Log::info("again");
    EXPECT_EQ(console->lines().size(), 3u);
    EXPECT_EQ(console->lines().back(), "again");

    engine::destroy(console->sceneObject());
    engine::Log::info("after destroy");  // the handler went with the component
}

TEST_F(ConsoleToScreenTest, DrawsOneLabelOnAStretchedCanvas) {
    engine::Screen::setSize(2400, 400);
    log("hello");
    struct Case {
        int fontSize;
        int drawn;
    };
    for (Case c : {Case{4, 10}, Case{30, 30}, Case{15, 15}}) {
        console->fontSize = c.fontSize;
        player.frames(1);
        const auto& labels = ImmediateGui::current().labels();
        ASSERT_EQ(labels.size(), 1u) << "cleared each frame";
        EXPECT_EQ(labels[0].style.fontSize, c.drawn);
        EXPECT_EQ(labels[0].text, "hello");
        EXPECT_EQ(labels[0].rect, (ImmediateGui::Rect{10, 10, 800, 370}));
        EXPECT_EQ(labels[0].matrix, ImmediateGui::Matrix::scale({2, 0.5f, 1}));
    }
    engine::Screen::setSize(1280, 720);
}

}  // namespace
