#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/android/JavaObjectRef.h"
#include "engine/android/JavaValue.h"

namespace engine {

// A C++ stand-in for a Java object: instance methods registered by name. A method stands in for
// a Java exception by throwing JavaError.
class HostJavaObject : public JavaObjectRef::Impl {
public:
    using Method = std::function<JavaValue(const std::vector<JavaValue>& args)>;

    explicit HostJavaObject(std::string className) : className_(std::move(className)) {}

    HostJavaObject& define(const std::string& method, Method body);

    std::string className() const override { return className_; }
    JavaValue call(const std::string& method, const std::vector<JavaValue>& args,
                   JavaType result) override;

    // What Java would reject as a wrong result type is a missing method here too.
    static JavaValue checkResult(JavaValue value, JavaType wanted, const std::string& owner,
                                 const std::string& member);

private:
    std::string className_;
    std::map<std::string, Method> methods_;
};

}  // namespace engine
