#pragma once

#include "engine/base/Errors.h"

namespace engine {

// A Java-side failure: a class that cannot be bound, a missing method or field, or an exception
// that the Java code threw (its class and message are in the text; it has been cleared).
class JavaError : public InvocationError {
public:
    using InvocationError::InvocationError;
};

}  // namespace engine
