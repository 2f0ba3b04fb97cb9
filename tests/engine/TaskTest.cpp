#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "tests/support/TestEnv.h"

namespace {

class Host : public engine::Component {};

std::vector<std::string> trace;

engine::Task<> child() {
    trace.push_back("child 1");
    co_await engine::nextFrame();
    trace.push_back("child 2");
}

engine::Task<> failingChild() {
    co_await engine::nextFrame();
    throw std::runtime_error("child failed");
}

engine::Task<> steps(bool* flag) {
    trace.push_back("step 1");
    co_await engine::nextFrame();
    trace.push_back("step 2");
    co_await engine::waitSeconds(0.5f);
    trace.push_back("step 3");
    const auto isSet = [flag] { return *flag; };
    co_await engine::waitUntilTrue(isSet);
    trace.push_back("step 4");
    co_await child();
    trace.push_back("step 5");
    co_await engine::endOfFrame();
    trace.push_back("step 6");
}

class Tasks : public ::testing::Test {
protected:
    void SetUp() override {
        trace.clear();
        host = player->scenes().createObject("host")->addComponent<Host>();
    }
    quilltest::TestPlayer player;
    engine::Ref<Host> host;
};

TEST_F(Tasks, ResumesAtEachSuspensionPoint) {
    bool flag = false;
    host->startTask(steps(&flag));
    EXPECT_EQ(trace, (std::vector<std::string>{"step 1"})) << "first step inside the start call";
    player.frames(1, 0.1f);
    EXPECT_EQ(trace.back(), "step 2");
    player.frames(4, 0.1f);  // 0.4 s of the 0.5 s
    EXPECT_EQ(trace.back(), "step 2");
    player.frames(1, 0.1f);
    EXPECT_EQ(trace.back(), "step 3");
    player.frames(3, 0.1f);
    EXPECT_EQ(trace.back(), "step 3");
    flag = true;
    player.frames(1, 0.1f);
    EXPECT_EQ(trace.back(), "child 1");
    player.frames(1, 0.1f);
    // The child's end continues its parent, and the end-of-frame wait ends within that frame.
    EXPECT_EQ(std::vector<std::string>(trace.end() - 3, trace.end()),
              (std::vector<std::string>{"child 2", "step 5", "step 6"}));
}

TEST_F(Tasks, SecondsFollowTheTimeScale) {
    bool flag = true;
    host->startTask(steps(&flag));
    player.frames(1, 0.1f);
    player->setTimeScale(0);
    player.frames(20, 0.1f);
    EXPECT_EQ(trace.back(), "step 2");
    player->setTimeScale(1);
    player.frames(5, 0.1f);
    EXPECT_EQ(trace.back(), "step 3");
}

TEST_F(Tasks, EndWithTheirComponentOrItsObject) {
    bool flag = false;
    host->startTask(steps(&flag));
    host->sceneObject().setActive(false);
    host->sceneObject().setActive(true);
    player.frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"step 1"}));

    host->startTask(steps(&flag));
    engine::destroy(*host);
    player.frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"step 1", "step 1"}));
}

TEST_F(Tasks, StopOneTaskLeavesTheOthers) {
    bool flag = true;
    auto first = host->startTask(steps(&flag));
    host->startTask(steps(&flag));
    host->stopTask(first);
    player.frames(1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "step 2"), 1);
}

TEST_F(Tasks, ErrorInAStepIsLoggedAndEndsTheTask) {
    quilltest::LogCapture log;
    auto task = []() -> engine::Task<> {
        co_await failingChild();
        trace.push_back("not reached");
    };
    host->startTask(task());
    player.frames(3);
    EXPECT_TRUE(trace.empty());
    ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.texts()[0].find("child failed"), std::string::npos);
}

TEST_F(Tasks, AFailingWaitConditionEndsOnlyItsTask) {
    quilltest::LogCapture log;
    bool flag = true;
    int polls = 0;
    auto task = [&]() -> engine::Task<> {
        const auto failing = [&]() -> bool {
            ++polls;
            throw std::runtime_error("condition failed");
        };
        co_await engine::waitUntilTrue(failing);
        trace.push_back("not reached");
    };
    host->startTask(task());
    host->startTask(steps(&flag));
    EXPECT_NO_THROW(player.frames(3, 0.1f));
    EXPECT_EQ(polls, 1) << "asked once, then the task ended";
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "not reached"), 0);
    EXPECT_EQ(trace.back(), "step 2") << "the other task goes on";
    ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.texts()[0].find("condition failed"), std::string::npos);
}

engine::Task<> waitsOn(std::shared_ptr<int> held) {
    // Named first: GCC 12 would free the capture twice were the lambda made in the operand.
    const auto never = [held] { return *held < 0; };
    co_await engine::waitUntilTrue(never);
}

TEST_F(Tasks, AStoppedWaitFreesWhatItHoldsOnce) {
    auto held = std::make_shared<int>(0);
    const engine::TaskId stopped = host->startTask(waitsOn(held));
    player.frames(2);
    EXPECT_GT(held.use_count(), 1);
    host->stopTask(stopped);
    player.frames(1);
    EXPECT_EQ(held.use_count(), 1);

    host->startTask(waitsOn(held));
    player.frames(2);
    engine::destroy(*host);
    player.frames(1);
    EXPECT_EQ(held.use_count(), 1);
}

engine::Task<std::unique_ptr<int>> boxedAfterAFrame(int value) {
    co_await engine::nextFrame();
    co_return std::make_unique<int>(value);
}

engine::Task<int> sumOfBoxes() {
    std::unique_ptr<int> first = co_await boxedAfterAFrame(40);
    std::unique_ptr<int> second = co_await boxedAfterAFrame(2);
    co_return *first + *second;
}

engine::Task<int> failsAfterAFrame() {
    co_await engine::nextFrame();
    throw std::runtime_error("no value");
}

TEST_F(Tasks, TheAwaiterGetsTheValueOrTheErrorOfWhatItAwaits) {
    quilltest::LogCapture log;
    auto task = []() -> engine::Task<> {
        trace.push_back("sum " + std::to_string(co_await sumOfBoxes()));
        try {
            trace.push_back("unexpected " + std::to_string(co_await failsAfterAFrame()));
        } catch (const std::runtime_error& e) {
            trace.push_back(std::string("caught ") + e.what());
        }
        trace.push_back("goes on");
    };
    host->startTask(task());
    EXPECT_TRUE(trace.empty());
    player.frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"sum 42"}));
    player.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"sum 42", "caught no value", "goes on"}));
    EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty()) << "an error caught is no failure";
    EXPECT_FALSE(host->hasRunningTasks());
}

// Where the caller's frame lies on the stack.
[[gnu::noinline]] std::uintptr_t stackPosition() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

struct StackPositions {
    std::uintptr_t leaf = 0;  // deepest task, before it suspends
    std::uintptr_t root = 0;  // outermost task, once the whole chain has returned
};

engine::Task<int> chain(int depth, StackPositions& at) {
    if (depth == 0) {
        at.leaf = stackPosition();
        co_await engine::nextFrame();
        co_return 0;
    }
    co_return 1 + co_await chain(depth - 1, at);
}

TEST_F(Tasks, AChainOfAwaitsDoesNotGrowTheStack) {
    // Each await hands over to the next coroutine instead of calling it, both on the way in and
    // on the way back: how deep the chain is does not change where its ends run.
    const auto run = [&](int depth) {
        StackPositions at;
        int result = -1;
        host->startTask([](int levels, StackPositions& positions, int& out) -> engine::Task<> {
            out = co_await chain(levels, positions);
            positions.root = stackPosition();
        }(depth, at, result));
        player.frames(1);
        EXPECT_EQ(result, depth);
        return at;
    };
    const StackPositions shallow = run(2);
    const StackPositions deep = run(2000);
    const auto distance = [](std::uintptr_t a, std::uintptr_t b) { return a > b ? a - b : b - a; };
    EXPECT_LT(distance(shallow.leaf, deep.leaf), 512u);
    EXPECT_LT(distance(shallow.root, deep.root), 512u);
}

TEST_F(Tasks, DelayedCallsRunOnceAfterTheirTime) {
    int ran = 0;
    host->invokeLater("stopAll", 0.5f, [&] { ++ran; });
    EXPECT_TRUE(host->isInvoking("stopAll"));
    player.frames(4, 0.1f);
    EXPECT_EQ(ran, 0);
    player.frames(3, 0.1f);
    EXPECT_EQ(ran, 1);
    host->invokeLater("other", 0.1f, [&] { ++ran; });
    host->cancelInvoke("other");
    player.frames(3, 0.1f);
    EXPECT_EQ(ran, 1);

    // Whatever a delayed call throws is logged and never reaches the frame loop.
    quilltest::LogCapture log;
    host->invokeLater("odd", 0.1f, [] { throw 7; });
    host->invokeLater("plain", 0.1f, [] { throw std::runtime_error("bad call"); });
    EXPECT_NO_THROW(player.frames(2, 0.1f));
    EXPECT_EQ(log.texts(engine::LogLevel::Error),
              (std::vector<std::string>{"delayed call odd: unknown error",
                                        "delayed call plain: bad call"}));
}

}  // namespace
