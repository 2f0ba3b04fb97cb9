#pragma once

#include <string>

#include "engine/code/CodeRecords.h"

namespace engine {

// A public operation of a type of a loaded code module.
class CodeMethod {
public:
    CodeMethod() = default;

    explicit operator bool() const { return op_ != nullptr; }
    const std::string& name() const;
    // "Type::Operation", as error messages show it.
    std::string qualifiedName() const;
    bool isStatic() const;
    int parameterCount() const;

    // Invokes the operation with no object and no arguments; a result is dropped. An operation
    // that needs an object or arguments fails with InvocationError; an error that escapes the
    // operation reaches the caller as InvocationError, with the original nested in it.
    void invoke() const;

private:
    friend class CodeType;
    CodeMethod(const detail::TypeRecord* type, const detail::OperationRecord* op)
        : type_(type), op_(op) {}

    const detail::OperationRecord& record() const;

    const detail::TypeRecord* type_ = nullptr;
    const detail::OperationRecord* op_ = nullptr;
};

}  // namespace engine
