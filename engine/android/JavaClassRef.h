#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/android/JavaValue.h"

namespace engine {

// A Java class bound by name through the current interop backend; empty when none is bound.
class JavaClassRef {
public:
    // What a backend implements for one bound class.
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual std::string name() const = 0;
        virtual JavaValue getStatic(const std::string& field, JavaType type) = 0;
        virtual JavaValue callStatic(const std::string& method, const std::vector<JavaValue>& args,
                                     JavaType result) = 0;
    };

    JavaClassRef() = default;
    explicit JavaClassRef(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

    // Binds the class with this dotted name; a JavaError when it cannot be bound.
    static JavaClassRef bind(const std::string& name);

    explicit operator bool() const { return impl_ != nullptr; }
    std::string name() const;

    JavaValue getStatic(const std::string& field, JavaType type) const;
    template <class R>
    R getStatic(const std::string& field) const {
        return getStatic(field, javaTypeOf<R>()).template as<R>();
    }

    JavaValue callStatic(const std::string& method, const std::vector<JavaValue>& args,
                         JavaType result) const;
    template <class R = void>
    R callStatic(const std::string& method, const std::vector<JavaValue>& args = {}) const {
        JavaValue value = callStatic(method, args, javaTypeOf<R>());
        if constexpr (!std::is_void_v<R>) {
            return value.template as<R>();
        }
    }

private:
    Impl& checked() const;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
