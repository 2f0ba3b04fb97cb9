#include "engine/android/JavaRuntime.h"

#include "engine/Player.h"
#include "engine/android/HostJavaRuntime.h"
#include "engine/android/HostSdkStandIn.h"

namespace engine {
namespace {
std::shared_ptr<JavaRuntime>& installed() {
    static std::shared_ptr<JavaRuntime> runtime;
    return runtime;
}
}  // namespace

JavaRuntime& JavaRuntime::current() {
    if (auto& runtime = installed()) {
        return *runtime;
    }
    return Player::current().service<HostSdkStandIn>().runtime();
}

void JavaRuntime::install(std::shared_ptr<JavaRuntime> runtime) {
    installed() = std::move(runtime);
}

}  // namespace engine
