#pragma once

#include <functional>
#include <string>

namespace Kv::Extend {

// One task of the bridge's timer list, advanced a second at a time by TimerTask::InitTimer.
// golableTime is kept for the game code (ARCHITECTURE.md, names kept).
class Task {
public:
    float golableTime = 0;             // seconds until the task falls due
    std::function<void(int)> endFunc;  // called with the repeat count when due
    std::string target;
    bool isRecycle = false;  // runs forever
    int rTimes = 0;          // repeats left
    float cTime = 0;         // seconds counted
    bool pauseFlag = false;
};

}  // namespace Kv::Extend
