#include "sdk/core/AndroidBridge.h"

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/android/JavaError.h"
#include "engine/base/Errors.h"

namespace Kv {
namespace {
engine::JavaClassRef tryBind(const char* name) {
    try {
        return engine::JavaClassRef::bind(name);
    } catch (const engine::JavaError&) {
        // The text ("OnsingletonInit") is kept for the game code (ARCHITECTURE.md, names kept).
        engine::Log::warning(std::string("AndroidBridge:OnsingletonInit can't find '") + name +
                             "'");
        return {};
    }
}
}  // namespace

void AndroidBridge::OnSingletonInit() {
    androidBridgeClass = tryBind(kBridgeClass);
    if (!androidBridgeClass) {
        androidBridgeClass = tryBind(kFallbackClass);
    }
    // Off the device the player class may be missing too: that is no activity.
    try {
        curActivity =
            engine::JavaClassRef::bind(engine::Player::current().settings().playerJavaClass)
                .getStatic<engine::JavaObjectRef>("currentActivity");
    } catch (const engine::JavaError&) {
        curActivity = {};
    }
    if (!curActivity) {
        // The text ("AndroidManger") is kept for the game code (ARCHITECTURE.md, names kept).
        throw engine::Error("AndroidManger curActivity is null !");
    }
}

void AndroidBridge::CallFun(const std::string& funName,
                            const std::vector<engine::JavaValue>& args) {
    CallFun<void>(funName, args);
}

void AndroidBridge::CallFun(const std::string& funName) {
    CallFun<void>(funName, {});
}

void AndroidBridge::CallActivityFun(const std::string& funName) {
    CallActivityFun(funName, {});
}

void AndroidBridge::CallActivityFun(const std::string& funName,
                                    const std::vector<engine::JavaValue>& args) {
    CallActivityFun<void>(funName, args);
}

}  // namespace Kv
