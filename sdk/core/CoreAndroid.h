#pragma once

#include <string>

#include "sdk/core/CoreBase.h"

namespace Kv {

// The core on Android: each request is one call through AndroidBridge.
class CoreAndroid : public CoreBase {
public:
    void init() override {}
    std::string GetChannel() override;
    std::string GetAndroidId() override;
    std::string GetVerName() override;
};

}  // namespace Kv
