#include "sdk/core/TimerTask.h"

#include "engine/GameCode.h"

namespace Kv::Extend {
namespace {

// One end function that throws is logged; the rest of the beat still runs.
void runEndFunc(const Task& task) {
    if (task.endFunc) {
        engine::runGameCode("TimerTask: an end function failed",
                            [&] { task.endFunc(task.rTimes); });
    }
}

}  // namespace

std::vector<std::shared_ptr<Task>> TimerTask::taskList;

void TimerTask::InitTimer() {
    // A callback may add or remove tasks, so the index is checked against the list every step
    // and the task is held while it runs.
    for (std::size_t i = taskList.size(); i-- > 0;) {
        if (i >= taskList.size()) {
            continue;
        }
        std::shared_ptr<Task> task = taskList[i];
        if (!task) {
            taskList.erase(taskList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!task->pauseFlag) {
            task->cTime += 1;
        }
        if (task->cTime < task->golableTime) {
            continue;
        }
        if (task->isRecycle) {
            task->cTime = 0;
            runEndFunc(*task);
        } else if (task->rTimes > 0) {
            task->rTimes -= 1;
            task->cTime = 0;
            runEndFunc(*task);
        } else {
            taskList.erase(taskList.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace Kv::Extend
