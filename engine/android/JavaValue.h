#pragma once

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/android/JavaObjectRef.h"

namespace engine {

// The result type a caller asks of a Java method or field.
enum class JavaType {
    Void,
    Bool,
    Int,
    Float,
    Double,
    Text,
    Object,
    BoolArray,
    IntArray,
    FloatArray,
    DoubleArray,
    TextArray,
};

const char* javaTypeName(JavaType type);

// A boxed value crossing to or from Java: null, bool, int, float, double, text, an object or an
// array of values. A Java null text arrives as null and reads as "" through as<std::string>().
class JavaValue {
public:
    using Array = std::vector<JavaValue>;

    JavaValue() = default;
    JavaValue(std::nullptr_t) {}
    JavaValue(bool v) : value_(v) {}
    JavaValue(int v) : value_(v) {}
    JavaValue(float v) : value_(v) {}
    JavaValue(double v) : value_(v) {}
    JavaValue(const char* v) : value_(std::string(v)) {}
    JavaValue(std::string v) : value_(std::move(v)) {}
    JavaValue(JavaObjectRef v) {
        if (v) {
            value_ = std::move(v);
        }
    }
    JavaValue(Array v) : value_(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    template <class T>
    bool holds() const {
        return std::holds_alternative<T>(value_);
    }
    // The stored value; a JavaError when it holds another type.
    template <class T>
    T as() const;

    // Which boxed type this is, for choosing a signature (null gives Object).
    JavaType type() const;

    friend bool operator==(const JavaValue&, const JavaValue&) = default;

private:
    std::variant<std::monostate, bool, int, float, double, std::string, JavaObjectRef, Array>
        value_;
    [[noreturn]] void wrongType(const char* wanted) const;
};

template <class T>
constexpr JavaType javaTypeOf() {
    if constexpr (std::is_void_v<T>) {
        return JavaType::Void;
    } else if constexpr (std::is_same_v<T, bool>) {
        return JavaType::Bool;
    } else if constexpr (std::is_same_v<T, int>) {
        return JavaType::Int;
    } else if constexpr (std::is_same_v<T, float>) {
        return JavaType::Float;
    } else if constexpr (std::is_same_v<T, double>) {
        return JavaType::Double;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return JavaType::Text;
    } else if constexpr (std::is_same_v<T, JavaObjectRef>) {
        return JavaType::Object;
    } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
        return JavaType::BoolArray;
    } else if constexpr (std::is_same_v<T, std::vector<int>>) {
        return JavaType::IntArray;
    } else if constexpr (std::is_same_v<T, std::vector<float>>) {
        return JavaType::FloatArray;
    } else if constexpr (std::is_same_v<T, std::vector<double>>) {
        return JavaType::DoubleArray;
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return JavaType::TextArray;
    } else {
        static_assert(std::is_void_v<T>, "no Java type for this C++ type");
    }
}

template <class T>
T JavaValue::as() const {
    if constexpr (std::is_same_v<T, std::string>) {
        if (isNull()) {
            return {};
        }
        if (auto* s = std::get_if<std::string>(&value_)) {
            return *s;
        }
        wrongType("text");
    } else if constexpr (std::is_same_v<T, JavaObjectRef>) {
        if (isNull()) {
            return {};
        }
        if (auto* o = std::get_if<JavaObjectRef>(&value_)) {
            return *o;
        }
        wrongType("object");
    } else if constexpr (std::is_same_v<T, Array>) {
        if (isNull()) {
            return {};
        }
        if (auto* a = std::get_if<Array>(&value_)) {
            return *a;
        }
        wrongType("array");
    } else if constexpr (javaTypeOf<T>() >= JavaType::BoolArray) {
        T out;
        for (const auto& item : as<Array>()) {
            out.push_back(item.as<typename T::value_type>());
        }
        return out;
    } else {
        if (auto* v = std::get_if<T>(&value_)) {
            return *v;
        }
        wrongType(javaTypeName(javaTypeOf<T>()));
    }
}

template <class R>
R JavaObjectRef::call(const std::string& method, const std::vector<JavaValue>& args) const {
    JavaValue result = call(method, args, javaTypeOf<R>());
    if constexpr (!std::is_void_v<R>) {
        return result.as<R>();
    }
}

template <class R>
R JavaObjectRef::call(const std::string& method) const {
    return call<R>(method, std::vector<JavaValue>{});
}

}  // namespace engine
