#include "engine/android/HostSdkStandIn.h"

#include <cstdlib>

#include "engine/android/HostJavaRuntime.h"

namespace engine {
namespace {
std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The three identity methods, answered from the settings at call time.
template <class Target>
void defineIdentity(Target& target) {
    target
        .define("getChannel",
                [](const std::vector<JavaValue>&) {
                    return JavaValue(HostSdkStandIn::settings().channel);
                })
        .define("getAndroidId",
                [](const std::vector<JavaValue>&) {
                    return JavaValue(HostSdkStandIn::settings().androidId);
                })
        .define("getVerName", [](const std::vector<JavaValue>&) {
            return JavaValue(HostSdkStandIn::settings().versionName);
        });
}
}  // namespace

HostSdkStandIn::Settings HostSdkStandIn::fromEnvironment() {
    return Settings{envOr("QUILL_CHANNEL", "desktop"),
                    envOr("QUILL_ANDROID_ID", "0000000000000000"),
                    envOr("QUILL_VERSION_NAME", "1.0.0")};
}

HostSdkStandIn::Settings& HostSdkStandIn::settings() {
    static Settings settings = fromEnvironment();
    return settings;
}

void HostSdkStandIn::install(HostJavaRuntime& runtime) {
    defineIdentity(runtime.defineClass(kBridgeClass));
    auto activity = HostJavaRuntime::newObject(kPlayerJavaClass);
    defineIdentity(*activity);
    runtime.defineClass(kPlayerJavaClass).setStatic("currentActivity", JavaObjectRef(activity));
}

}  // namespace engine
