#include "engine/android/HostJavaObject.h"

#include "engine/android/JavaError.h"

namespace engine {

HostJavaObject& HostJavaObject::define(const std::string& method, Method body) {
    methods_[method] = std::move(body);
    return *this;
}

JavaValue HostJavaObject::call(const std::string& method, const std::vector<JavaValue>& args,
                               JavaType result) {
    auto it = methods_.find(method);
    if (it == methods_.end() || !it->second) {
        throw JavaError("java.lang.NoSuchMethodError: " + className_ + "." + method);
    }
    return checkResult(it->second(args), result, className_, method);
}

JavaValue HostJavaObject::checkResult(JavaValue value, JavaType wanted, const std::string& owner,
                                      const std::string& member) {
    if (wanted == JavaType::Void) {
        return {};
    }
    const bool referenceType = wanted == JavaType::Text || wanted >= JavaType::Object;
    if (value.isNull() && referenceType) {
        return value;
    }
    bool fits = false;
    if (wanted == JavaType::Object) {
        fits = true;  // primitives come boxed, arrays are objects too
    } else if (wanted >= JavaType::BoolArray) {
        fits = value.holds<JavaValue::Array>();
    } else {
        fits = !value.isNull() && value.type() == wanted;
    }
    if (!fits) {
        throw JavaError("java.lang.NoSuchMethodError: " + owner + "." + member + " returning " +
                        javaTypeName(wanted));
    }
    return value;
}

}  // namespace engine
