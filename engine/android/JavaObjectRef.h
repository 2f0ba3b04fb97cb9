#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class JavaValue;
enum class JavaType;

// A handle to a Java object of the current interop backend; empty for a Java null.
class JavaObjectRef {
public:
    // What a backend implements for one object.
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual std::string className() const = 0;
        virtual JavaValue call(const std::string& method, const std::vector<JavaValue>& args,
                               JavaType result) = 0;
    };

    JavaObjectRef() = default;
    explicit JavaObjectRef(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

    explicit operator bool() const { return impl_ != nullptr; }
    Impl* impl() const { return impl_.get(); }

    // The Java class name, dotted ("java.util.HashMap").
    std::string className() const;

    // Calls the instance method `method`; the JNI signature follows from the argument values and
    // the wanted result type.
    JavaValue call(const std::string& method, const std::vector<JavaValue>& args,
                   JavaType result) const;
    template <class R = void>
    R call(const std::string& method, const std::vector<JavaValue>& args) const;
    // Without arguments; an overload, since a default argument would need JavaValue complete.
    template <class R = void>
    R call(const std::string& method) const;

    friend bool operator==(const JavaObjectRef& a, const JavaObjectRef& b) {
        return a.impl_ == b.impl_;
    }

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine

#include "engine/android/JavaValue.h"
