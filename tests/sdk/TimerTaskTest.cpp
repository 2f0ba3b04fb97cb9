/*
 * Drives the static task list of TimerTask one beat at a time and checks which callbacks run, with
 * what count, and which tasks stay listed. Tests build tasks through `add`, whose callback records
 * into `calls`, and move time on with `beats`, where one InitTimer call counts as one second of a
 * task's time. The list is shared by the whole process, so the fixture empties it before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sdk/core/TimerTask.h"

namespace {

using Kv::Extend::Task;
using Kv::Extend::TimerTask;

class TimerTaskTest : public ::testing::Test {
protected:
    TimerTaskTest() { TimerTask::taskList.clear(); }
    // Callbacks made by `add` hold `this`; a task left in the static list would outlive the
    // fixture they point to.
    ~TimerTaskTest() override { TimerTask::taskList.clear(); }

    std::shared_ptr<Task> add(float seconds, int repeats, bool recycle = false) {
        auto task = std::make_shared<Task>();
        task->golableTime = seconds;
        task->rTimes = repeats;
        task->isRecycle = recycle;
        // The raw pointer avoids a cycle: a shared_ptr held by the task's own callback would keep
        // the task alive for good.
        task->endFunc = [this, raw = task.get()](int n) { calls.push_back({raw, n}); };
        TimerTask::taskList.push_back(task);
        return task;
    }

    static void beats(int n) {
        for (int i = 0; i < n; ++i) {
            TimerTask::InitTimer();
        }
    }

    struct Call {
        Task* task;
        int times;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

TEST_F(TimerTaskTest, EmptyListDoesNothing) {
    TimerTask::InitTimer();
    EXPECT_TRUE(TimerTask::taskList.empty());
}

TEST_F(TimerTaskTest, PausedTaskCountsNoSeconds) {
    auto task = add(2, 3);
    task->pauseFlag = true;
    beats(5);
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(task->cTime, 0);
    task->pauseFlag = false;
    beats(2);
    EXPECT_EQ(calls, (std::vector<Call>{{task.get(), 2}}));
}

TEST_F(TimerTaskTest, RecycledTaskRunsForeverWithItsCount) {
    auto task = add(2, 5, true);
    beats(1);
    EXPECT_TRUE(calls.empty());
    beats(4);
    // With a period of 2, five beats make the task due at beats 2 and 4; beat 5 leaves cTime at 1.
    EXPECT_EQ(calls, (std::vector<Call>{{task.get(), 5}, {task.get(), 5}}));
    EXPECT_EQ(task->rTimes, 5);
    EXPECT_FLOAT_EQ(task->cTime, 1);
    EXPECT_EQ(TimerTask::taskList.size(), 1u);
}

TEST_F(TimerTaskTest, RepeatsCountDownThenTheTaskLeavesWithoutACall) {
    auto task = add(1, 2);
    beats(2);
    // The count drops before the call, so 2 repeats report 1 and then 0.
    EXPECT_EQ(calls, (std::vector<Call>{{task.get(), 1}, {task.get(), 0}}));
    EXPECT_EQ(TimerTask::taskList.size(), 1u);
    beats(1);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(TimerTask::taskList.empty());
}

TEST_F(TimerTaskTest, TaskAtZeroRepeatsIsRemovedWhenDueWithoutACall) {
    auto task = add(2, 0);
    beats(1);
    EXPECT_EQ(TimerTask::taskList.size(), 1u);
    beats(1);
    EXPECT_TRUE(TimerTask::taskList.empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(TimerTaskTest, MissingCallbackIsSkipped) {
    auto task = add(1, 1);
    task->endFunc = nullptr;
    beats(1);
    EXPECT_EQ(task->rTimes, 0);
    beats(1);
    EXPECT_TRUE(TimerTask::taskList.empty());
}

TEST_F(TimerTaskTest, WalksFromTheLastTaskToTheFirst) {
    auto first = add(1, 1);
    auto second = add(1, 1);
    beats(1);
    EXPECT_EQ(calls, (std::vector<Call>{{second.get(), 0}, {first.get(), 0}}));
}

TEST_F(TimerTaskTest, CallbackMayChangeTheList) {
    auto first = add(1, 3);
    auto clearing = add(1, 3);
    // The walk starts at the end of the list, so this callback runs before the turn of `first`.
    clearing->endFunc = [](int) { TimerTask::taskList.clear(); };
    beats(1);  // the first task is gone before its turn: no call, no stale access
    EXPECT_TRUE(calls.empty());
    auto adding = add(1, 1);
    adding->endFunc = [this](int) { add(1, 1); };
    beats(1);
    // The adding task, now at zero repeats, stays until it is next due; the other entry is the
    // task it added.
    EXPECT_EQ(TimerTask::taskList.size(), 2u);
}

}  // namespace
