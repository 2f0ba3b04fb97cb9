#include "sdk/core/CoreManager.h"

#include "engine/Player.h"
#include "engine/base/Errors.h"
#include "sdk/core/CoreAndroid.h"
#include "sdk/core/TimerTask.h"

namespace Kv {

CoreManager::CoreManager() : Tag("CoreManager") {}

void CoreManager::init() {
    if (mInterface) {
        return;
    }
    // Every platform gets the Android core; off the device the interop's host backend answers.
    mInterface = std::make_unique<CoreAndroid>();
    mInterface->init();
}

void CoreManager::update() {
    // Scaled frame time: the beat stands still while game time is frozen. A remainder below
    // zero is dropped, so at most one beat runs per frame.
    timer -= engine::GameTime::deltaTime();
    if (timer <= 0) {
        Extend::TimerTask::InitTimer();
        timer = 1.0f;
    }
}

CoreBase& CoreManager::platform() {
    if (!mInterface) {
        throw engine::MissingObjectError(
            "CoreManager has no platform implementation: its init "
            "never ran");
    }
    return *mInterface;
}

std::string CoreManager::GetAndroidId() {
    return platform().GetAndroidId();
}
std::string CoreManager::GetVerName() {
    return platform().GetVerName();
}
std::string CoreManager::GetChannel() {
    return platform().GetChannel();
}

}  // namespace Kv
