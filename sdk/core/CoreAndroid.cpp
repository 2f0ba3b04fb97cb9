/*
 * Forwards each query by method name to the AndroidBridge singleton, asking again on every call
 * because no answer is stored here.
 */
#include "sdk/core/CoreAndroid.h"

#include "sdk/core/AndroidBridge.h"

namespace Kv {

std::string CoreAndroid::GetChannel() {
    return AndroidBridge::Instance()->CallFun<std::string>("getChannel", {});
}

std::string CoreAndroid::GetAndroidId() {
    return AndroidBridge::Instance()->CallFun<std::string>("getAndroidId", {});
}

std::string CoreAndroid::GetVerName() {
    return AndroidBridge::Instance()->CallFun<std::string>("getVerName", {});
}

}  // namespace Kv
