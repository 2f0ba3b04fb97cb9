#include "engine/TaskScheduler.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "engine/Component.h"
#include "engine/GameCode.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/base/Errors.h"

namespace engine {
namespace {
constexpr std::string_view kTaskFailed = "task failed";
}  // namespace

struct TaskScheduler::RunningTask {
    TaskId id = 0;
    Ref<Component> owner;
    Task<> task;
    TaskWait wait;
    bool running = false;
    bool cancelled = false;
};

TaskScheduler::TaskScheduler(const FrameClock& clock) : clock_(clock) {}

TaskScheduler::~TaskScheduler() = default;

TaskId TaskScheduler::start(Component& owner, Task<> task) {
    if (!task.valid()) {
        throw ArgumentError("startTask: no task");
    }
    if (owner.destroyed() || !owner.sceneObject().active()) {
        throw ArgumentError("startTask: the component is destroyed or its object inactive");
    }
    auto record = std::make_unique<RunningTask>();
    record->id = nextId_++;
    record->owner = Ref<Component>(&owner);
    record->task = std::move(task);
    record->task.handle().promise().wait = &record->wait;
    record->wait.leaf = record->task.handle();
    RunningTask& ref = *record;
    tasks_.push_back(std::move(record));
    resume(ref);
    return ref.id;
}

void TaskScheduler::resume(RunningTask& t) {
    t.running = true;
    t.wait.condition = nullptr;
    // The coroutines of the chain hand over to each other through this loop, never by a nested
    // resume, so however deep the awaits go the stack stays as it is here.
    t.wait.kind = TaskWait::Kind::Transfer;
    while (t.wait.kind == TaskWait::Kind::Transfer) {
        t.wait.kind = TaskWait::Kind::Running;
        t.wait.leaf.resume();
    }
    t.running = false;
    if (t.wait.kind != TaskWait::Kind::Done) {
        t.wait.frame = clock_.frameCount();
        t.wait.resumeAt = clock_.time() + t.wait.seconds;
        return;
    }
    auto& promise = t.task.handle().promise();
    if (promise.error && !t.cancelled) {
        runGameCode(kTaskFailed, [&] { std::rethrow_exception(promise.error); });
    }
    t.cancelled = true;
}

void TaskScheduler::stop(const Component& owner, TaskId id) {
    for (auto& t : tasks_) {
        if (t->id == id && t->owner.address() == &owner) {
            t->cancelled = true;
        }
    }
}

void TaskScheduler::stopAll(const Component& owner) {
    for (auto& t : tasks_) {
        if (t->owner.address() == &owner) {
            t->cancelled = true;
        }
    }
}

bool TaskScheduler::running(const Component& owner, TaskId id) const {
    for (const auto& t : tasks_) {
        if ((id == 0 || t->id == id) && t->owner.address() == &owner && !t->cancelled &&
            t->wait.kind != TaskWait::Kind::Done) {
            return true;
        }
    }
    return false;
}

void TaskScheduler::resumeReady(Pass pass) {
    const bool endOfFrame = pass == Pass::EndOfFrame;
    // Index loop over the tasks present when the pass began; new ones wait for the next pass.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
        RunningTask* t = tasks_[i].get();
        if (t->cancelled || t->running) {
            continue;
        }
        if (!t->owner || !t->owner->sceneObject().active()) {
            t->cancelled = true;
            continue;
        }
        const TaskWait& w = t->wait;
        bool ready = false;
        switch (w.kind) {
            case TaskWait::Kind::EndOfFrame:
                ready = endOfFrame;
                break;
            case TaskWait::Kind::NextFrame:
                ready = !endOfFrame && w.frame < clock_.frameCount();
                break;
            case TaskWait::Kind::Seconds:
                ready = !endOfFrame && w.frame < clock_.frameCount() && clock_.time() >= w.resumeAt;
                break;
            case TaskWait::Kind::While:
                if (!endOfFrame && w.frame < clock_.frameCount()) {
                    // The condition is part of the task's step: its failure ends the task only.
                    if (runGameCode(kTaskFailed, [&] { ready = !w.condition(); })) {
                        t->cancelled = true;
                    }
                }
                break;
            default:
                break;
        }
        if (ready) {
            resume(*t);
        }
    }
    std::erase_if(tasks_, [](const auto& t) { return t->cancelled && !t->running; });
}

bool TaskScheduler::anyWaitOver() const {
    for (const auto& t : tasks_) {
        if (t->cancelled || t->running) {
            continue;
        }
        const TaskWait& w = t->wait;
        if (w.kind == TaskWait::Kind::Seconds && clock_.time() >= w.resumeAt) {
            return true;
        }
        if (w.kind == TaskWait::Kind::While) {
            // A condition that fails ends its task in the next pass, so that is due too.
            try {
                if (!w.condition()) {
                    return true;
                }
            } catch (...) {
                return true;
            }
        }
    }
    return false;
}

void TaskScheduler::endAll() {
    for (auto& t : tasks_) {
        t->cancelled = true;
    }
    tasks_.clear();
}

}  // namespace engine
