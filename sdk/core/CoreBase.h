#pragma once

#include <string>

namespace Kv {

// The core's platform base: one overridable operation per SDK request, each empty by default.
class CoreBase {
public:
    virtual ~CoreBase() = default;
    virtual void init() {}
    virtual std::string GetChannel() { return ""; }
    virtual std::string GetAndroidId() { return ""; }
    virtual std::string GetVerName() { return ""; }
};

}  // namespace Kv
