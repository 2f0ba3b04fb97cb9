#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "tests/support/TestEnv.h"

namespace {

class Host : public engine::Component {};

class Callbacks : public ::testing::Test {
protected:
    void SetUp() override { host = player->scenes().createObject("host")->addComponent<Host>(); }
    quilltest::TestPlayer player;
    engine::Ref<Host> host;
};

TEST_F(Callbacks, TheTaskResumesWithTheFirstValueInTheFrameAfterTheCall) {
    std::function<void(std::string)> keep;  // the operation holds on to its callback
    std::vector<std::optional<std::string>> got;
    auto task = [&]() -> engine::Task<> {
        const auto start = [&](auto done) { keep = done; };
        got.push_back(co_await engine::callback<std::string>(start));
    };
    host->startTask(task());
    player.frames(2);
    EXPECT_TRUE(got.empty());

    keep("first");
    keep("second");
    EXPECT_TRUE(got.empty()) << "the task never runs inside the call of done";
    player.frames(1);
    EXPECT_EQ(got, (std::vector<std::optional<std::string>>{"first"}));
    EXPECT_FALSE(host->hasRunningTasks());
}

TEST_F(Callbacks, AnOperationThatDropsItsCallbackEndsTheWaitWithNothing) {
    struct Case {
        const char* label;
        std::function<void(engine::Done<>)> start;
        bool calledBack;
    };
    std::function<void()> keep;
    const std::vector<Case> cases = {
        {"called at once", [](engine::Done<> done) { done(); }, true},
        {"dropped uncalled", [](engine::Done<>) {}, false},
        {"kept, then dropped uncalled", [&](engine::Done<> done) { keep = done; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<bool> got;
        auto task = [&]() -> engine::Task<> { got = co_await engine::callback(c.start); };
        host->startTask(task());
        EXPECT_FALSE(got) << "resumes in a later frame";
        player.frames(1);
        if (keep) {
            EXPECT_FALSE(got) << "still waiting while the callback is held";
            keep = nullptr;
            player.frames(1);
        }
        EXPECT_EQ(got, c.calledBack);
    }
}

TEST_F(Callbacks, ACallAfterTheTaskEndedGoesUnheard) {
    std::function<void(int)> keep;
    bool resumed = false;
    auto task = [&]() -> engine::Task<> {
        const auto start = [&](auto done) { keep = done; };
        co_await engine::callback<int>(start);
        resumed = true;
    };
    host->startTask(task());
    engine::destroy(*host);
    player.frames(1);
    keep(7);
    player.frames(2);
    EXPECT_FALSE(resumed);
}

TEST_F(Callbacks, AnErrorStartingTheOperationSurfacesAtTheAwait) {
    std::string caught;
    auto task = [&]() -> engine::Task<> {
        try {
            const auto start = [](const engine::Done<int>&) {
                throw std::runtime_error("cannot start");
            };
            co_await engine::callback<int>(start);
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        co_await engine::nextFrame();
        caught += ", then a frame";
    };
    host->startTask(task());
    EXPECT_EQ(caught, "cannot start");
    player.frames(1);
    EXPECT_EQ(caught, "cannot start, then a frame");
}

}  // namespace
