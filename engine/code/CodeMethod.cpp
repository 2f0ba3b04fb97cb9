#include "engine/code/CodeMethod.h"

#include <exception>

#include "engine/base/Errors.h"

namespace engine {

const detail::OperationRecord& CodeMethod::record() const {
    if (op_ == nullptr) {
        throw MissingObjectError("no code operation");
    }
    return *op_;
}

const std::string& CodeMethod::name() const {
    return record().name;
}

std::string CodeMethod::qualifiedName() const {
    return type_->fullName + "::" + record().name;
}

bool CodeMethod::isStatic() const {
    return record().isStatic;
}

int CodeMethod::parameterCount() const {
    return record().parameterCount;
}

void CodeMethod::invoke() const {
    const auto& op = record();
    if (!op.isStatic) {
        throw InvocationError(qualifiedName() + " is not static: it needs an object");
    }
    if (op.parameterCount != 0) {
        throw InvocationError(qualifiedName() + " takes " + std::to_string(op.parameterCount) +
                              " parameters, 0 given");
    }
    if (op.entry == nullptr) {
        throw InvocationError(qualifiedName() + " has no entry point");
    }
    try {
        op.entry(nullptr, nullptr);
    } catch (const std::exception& e) {
        std::throw_with_nested(InvocationError(qualifiedName() + " raised an error: " + e.what()));
    } catch (...) {
        std::throw_with_nested(InvocationError(qualifiedName() + " raised an unknown error"));
    }
}

}  // namespace engine
