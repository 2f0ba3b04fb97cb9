#pragma once

#include <memory>
#include <string>

#include "engine/android/JavaClassRef.h"
#include "engine/android/JavaHashMap.h"
#include "engine/android/JavaValue.h"

namespace engine {

// The Android interop backend. On a device the host installs the JNI backend with the VM the
// runtime gives it; on the desktop the host backend with its registered stand-ins is the default.
class JavaRuntime {
public:
    virtual ~JavaRuntime() = default;

    // Binds a class by dotted name; a JavaError when it cannot be bound.
    virtual std::shared_ptr<JavaClassRef::Impl> bindClass(const std::string& name) = 0;
    virtual JavaObjectRef newHashMap() = 0;
    virtual void hashMapPut(const JavaObjectRef& map, const std::string& key,
                            const JavaValue& value) = 0;

    // The installed backend; without one, the current player's desktop stand-in.
    static JavaRuntime& current();
    static void install(std::shared_ptr<JavaRuntime> runtime);
};

}  // namespace engine
