#include "engine/android/JavaValue.h"

#include "engine/android/JavaError.h"

namespace engine {

const char* javaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "void";
        case JavaType::Bool:
            return "boolean";
        case JavaType::Int:
            return "int";
        case JavaType::Float:
            return "float";
        case JavaType::Double:
            return "double";
        case JavaType::Text:
            return "java.lang.String";
        case JavaType::Object:
            return "java.lang.Object";
        case JavaType::BoolArray:
            return "boolean[]";
        case JavaType::IntArray:
            return "int[]";
        case JavaType::FloatArray:
            return "float[]";
        case JavaType::DoubleArray:
            return "double[]";
        case JavaType::TextArray:
            return "java.lang.String[]";
    }
    return "?";
}

JavaType JavaValue::type() const {
    switch (value_.index()) {
        case 1:
            return JavaType::Bool;
        case 2:
            return JavaType::Int;
        case 3:
            return JavaType::Float;
        case 4:
            return JavaType::Double;
        case 5:
            return JavaType::Text;
        default:
            return JavaType::Object;
    }
}

void JavaValue::wrongType(const char* wanted) const {
    static const char* const held[] = {"null",   "boolean", "int",    "float",
                                       "double", "text",    "object", "array"};
    throw JavaError(std::string("Java value is ") + held[value_.index()] + ", not " + wanted);
}

}  // namespace engine
