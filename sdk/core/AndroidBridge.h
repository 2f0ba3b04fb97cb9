#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/android/JavaClassRef.h"
#include "engine/android/JavaObjectRef.h"
#include "engine/android/JavaValue.h"
#include "sdk/core/Singleton.h"

namespace Kv {

// The one road from the bridge to the publisher's Android SDK. Created on the first SDK call:
// binds the SDK's bridge class (or the fallback class) and reads the current activity.
class AndroidBridge : public Extend::Singleton<AndroidBridge> {
public:
    static constexpr const char* kBridgeClass = "com.norvant.game.AndroidBridge";
    static constexpr const char* kFallbackClass = "androidx.appcompat.app.nat.vm.AB";

    AndroidBridge() = default;

    engine::JavaObjectRef curActivity;
    engine::JavaClassRef androidBridgeClass;

    void OnSingletonInit() override;

    // A static method of the bound class, else the activity's instance method of that name.
    void CallFun(const std::string& funName, const std::vector<engine::JavaValue>& args);
    template <class ReturnType>
    ReturnType CallFun(const std::string& funName, const std::vector<engine::JavaValue>& args) {
        if (androidBridgeClass) {
            return androidBridgeClass.callStatic<ReturnType>(funName, args);
        }
        return curActivity.call<ReturnType>(funName, args);
    }

    // The activity's instance method; nothing (the type's default) without an activity.
    void CallActivityFun(const std::string& funName);
    void CallActivityFun(const std::string& funName, const std::vector<engine::JavaValue>& args);
    template <class ReturnType>
    ReturnType CallActivityFun(const std::string& funName,
                               const std::vector<engine::JavaValue>& args) {
        if (!curActivity) {
            if constexpr (std::is_void_v<ReturnType>) {
                return;
            } else {
                return ReturnType{};
            }
        }
        return curActivity.call<ReturnType>(funName, args);
    }

private:
    void CallFun(const std::string& funName);
};

}  // namespace Kv
