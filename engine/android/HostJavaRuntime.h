#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/android/HostJavaClass.h"
#include "engine/android/HostJavaObject.h"
#include "engine/android/JavaRuntime.h"

namespace engine {

// The desktop backend: Java classes and objects are registered C++ stand-ins.
class HostJavaRuntime : public JavaRuntime {
public:
    // Registers (or replaces) the stand-in of a class.
    HostJavaClass& defineClass(const std::string& name);
    void removeClass(const std::string& name);
    bool hasClass(const std::string& name) const { return classes_.contains(name); }

    // A new stand-in object, wrapped as a handle.
    static std::shared_ptr<HostJavaObject> newObject(const std::string& className);

    std::shared_ptr<JavaClassRef::Impl> bindClass(const std::string& name) override;
    JavaObjectRef newHashMap() override;
    void hashMapPut(const JavaObjectRef& map, const std::string& key,
                    const JavaValue& value) override;

private:
    std::map<std::string, std::shared_ptr<HostJavaClass>> classes_;
};

}  // namespace engine
