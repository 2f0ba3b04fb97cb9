#pragma once

#include <memory>
#include <vector>

#include "engine/FrameClock.h"
#include "engine/Task.h"

namespace engine {

class Component;

// Runs the resumable tasks of components: each task's first step inside the call that starts it,
// later steps in the frame's task passes once their wait is over. A task ends with its last step,
// when it is stopped, or when its component is destroyed or its object deactivated; an error in a
// step ends the task and is logged.
class TaskScheduler {
public:
    // The two passes of a frame: after the update hooks, and at the end of the frame.
    enum class Pass { Update, EndOfFrame };

    explicit TaskScheduler(const FrameClock& clock);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    TaskId start(Component& owner, Task<> task);
    void stop(const Component& owner, TaskId id);
    void stopAll(const Component& owner);
    // True while the task has neither ended nor been stopped; id 0 asks for any task of the owner.
    bool running(const Component& owner, TaskId id) const;

    // True when the next frame would resume a task at any frame time: its wait condition no
    // longer holds or its seconds are up. A task waiting for the next frame does not count: it
    // goes on with that frame, whenever it comes.
    bool anyWaitOver() const;

    // Resumes the tasks whose wait ends in this pass, and forgets the ended ones.
    void resumeReady(Pass pass);
    // Ends every task (player teardown).
    void endAll();

private:
    struct RunningTask;

    // Runs one step of the task, up to its next wait or its end.
    void resume(RunningTask& task);

    const FrameClock& clock_;
    std::vector<std::unique_ptr<RunningTask>> tasks_;
    TaskId nextId_ = 1;
};

}  // namespace engine
