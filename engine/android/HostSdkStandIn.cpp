#include "engine/android/HostSdkStandIn.h"

#include "engine/PlayerSettings.h"
#include "engine/android/HostJavaRuntime.h"

namespace engine {
namespace {
// The three identity methods, answered from the settings at call time.
template <class Target>
void defineIdentity(Target& target, const std::shared_ptr<HostSdkStandIn::Settings>& settings) {
    target
        .define("getChannel",
                [settings](const std::vector<JavaValue>&) { return JavaValue(settings->channel); })
        .define(
            "getAndroidId",
            [settings](const std::vector<JavaValue>&) { return JavaValue(settings->androidId); })
        .define("getVerName", [settings](const std::vector<JavaValue>&) {
            return JavaValue(settings->versionName);
        });
}
}  // namespace

HostSdkStandIn::HostSdkStandIn(const PlayerSettings& settings)
    : settings_(std::make_shared<Settings>(settings.sdkStandIn)),
      runtime_(std::make_shared<HostJavaRuntime>()) {
    for (const std::string& name : settings_->sdkClasses) {
        defineIdentity(runtime_->defineClass(name), settings_);
    }
    if (!settings.playerJavaClass.empty()) {
        auto activity = HostJavaRuntime::newObject(settings.playerJavaClass);
        defineIdentity(*activity, settings_);
        runtime_->defineClass(settings.playerJavaClass)
            .setStatic("currentActivity", JavaObjectRef(activity));
    }
}

}  // namespace engine
