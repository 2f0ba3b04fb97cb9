#include "engine/android/JavaRuntime.h"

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
    auto& runtime = installed();
    if (!runtime) {
        auto host = std::make_shared<HostJavaRuntime>();
        HostSdkStandIn::install(*host);
        runtime = std::move(host);
    }
    return *runtime;
}

void JavaRuntime::install(std::shared_ptr<JavaRuntime> runtime) {
    installed() = std::move(runtime);
}

}  // namespace engine
