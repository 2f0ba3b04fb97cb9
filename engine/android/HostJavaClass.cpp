#include "engine/android/HostJavaClass.h"

#include "engine/android/JavaError.h"

namespace engine {

HostJavaClass& HostJavaClass::define(const std::string& method, Method body) {
    methods_[method] = std::move(body);
    return *this;
}

HostJavaClass& HostJavaClass::setStatic(const std::string& field, JavaValue value) {
    fields_[field] = std::move(value);
    return *this;
}

JavaValue HostJavaClass::getStatic(const std::string& field, JavaType type) {
    auto it = fields_.find(field);
    if (it == fields_.end()) {
        throw JavaError("java.lang.NoSuchFieldError: " + name_ + "." + field);
    }
    return HostJavaObject::checkResult(it->second, type, name_, field);
}

JavaValue HostJavaClass::callStatic(const std::string& method, const std::vector<JavaValue>& args,
                                    JavaType result) {
    auto it = methods_.find(method);
    if (it == methods_.end() || !it->second) {
        throw JavaError("java.lang.NoSuchMethodError: " + name_ + "." + method);
    }
    return HostJavaObject::checkResult(it->second(args), result, name_, method);
}

}  // namespace engine
