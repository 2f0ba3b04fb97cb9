#include "engine/android/HostJavaRuntime.h"

#include "engine/android/JavaError.h"

namespace engine {

HostJavaClass& HostJavaRuntime::defineClass(const std::string& name) {
    auto made = std::make_shared<HostJavaClass>(name);
    auto& slot = classes_[name];
    slot = std::move(made);
    return *slot;
}

void HostJavaRuntime::removeClass(const std::string& name) {
    classes_.erase(name);
}

std::shared_ptr<HostJavaObject> HostJavaRuntime::newObject(const std::string& className) {
    return std::make_shared<HostJavaObject>(className);
}

std::shared_ptr<JavaClassRef::Impl> HostJavaRuntime::bindClass(const std::string& name) {
    auto it = classes_.find(name);
    if (it == classes_.end()) {
        throw JavaError("java.lang.ClassNotFoundException: " + name);
    }
    return it->second;
}

JavaObjectRef HostJavaRuntime::newHashMap() {
    auto entries = std::make_shared<std::map<std::string, JavaValue>>();
    auto map = newObject("java.util.HashMap");
    map->define("put",
                [entries](const std::vector<JavaValue>& a) {
                    if (a.size() != 2) {
                        throw JavaError("java.lang.NoSuchMethodError: java.util.HashMap.put");
                    }
                    JavaValue previous;
                    auto key = a[0].as<std::string>();
                    if (auto it = entries->find(key); it != entries->end()) {
                        previous = it->second;
                    }
                    (*entries)[key] = a[1];
                    return previous;
                })
        .define("get",
                [entries](const std::vector<JavaValue>& a) {
                    auto it = a.empty() ? entries->end() : entries->find(a[0].as<std::string>());
                    return it == entries->end() ? JavaValue() : it->second;
                })
        .define("size", [entries](const std::vector<JavaValue>&) {
            return JavaValue(static_cast<int>(entries->size()));
        });
    return JavaObjectRef(map);
}

void HostJavaRuntime::hashMapPut(const JavaObjectRef& map, const std::string& key,
                                 const JavaValue& value) {
    map.call("put", {key, value}, JavaType::Object);
}

}  // namespace engine
