#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/android/HostJavaObject.h"
#include "engine/android/JavaClassRef.h"

namespace engine {

// A C++ stand-in for a Java class: static fields and static methods registered by name.
class HostJavaClass : public JavaClassRef::Impl {
public:
    using Method = HostJavaObject::Method;

    explicit HostJavaClass(std::string name) : name_(std::move(name)) {}

    HostJavaClass& define(const std::string& method, Method body);
    HostJavaClass& setStatic(const std::string& field, JavaValue value);

    std::string name() const override { return name_; }
    JavaValue getStatic(const std::string& field, JavaType type) override;
    JavaValue callStatic(const std::string& method, const std::vector<JavaValue>& args,
                         JavaType result) override;

private:
    std::string name_;
    std::map<std::string, JavaValue> fields_;
    std::map<std::string, Method> methods_;
};

}  // namespace engine
