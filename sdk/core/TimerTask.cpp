#include "sdk/core/TimerTask.h"

namespace Kv::Extend {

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
            if (task->endFunc) {
                task->endFunc(task->rTimes);
            }
        } else if (task->rTimes > 0) {
            task->rTimes -= 1;
            task->cTime = 0;
            if (task->endFunc) {
                task->endFunc(task->rTimes);
            }
        } else {
            taskList.erase(taskList.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace Kv::Extend
