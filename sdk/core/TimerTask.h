#pragma once

#include <memory>
#include <vector>

#include "sdk/core/Task.h"

namespace Kv::Extend {

// The bridge's static timer list; CoreManager beats it once a second.
class TimerTask {
public:
    static std::vector<std::shared_ptr<Task>> taskList;

    // One second for every task, from the last to the first; runs those that fall due and takes
    // spent ones off.
    static void InitTimer();
};

}  // namespace Kv::Extend
