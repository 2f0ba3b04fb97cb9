#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The qualified C++ name of a type ("ui::Button"): the full name the framework reports.
std::string demangle(const char* mangled);

template <class T>
std::string fullTypeName() {
    return demangle(typeid(T).name());
}

}  // namespace engine
