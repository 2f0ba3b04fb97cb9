#include "engine/android/JavaObjectRef.h"

#include "engine/base/Errors.h"

namespace engine {

std::string JavaObjectRef::className() const {
    return impl_ ? impl_->className() : "null";
}

JavaValue JavaObjectRef::call(const std::string& method, const std::vector<JavaValue>& args,
                              JavaType result) const {
    if (!impl_) {
        throw MissingObjectError("Java method '" + method + "' called on a null object");
    }
    return impl_->call(method, args, result);
}

}  // namespace engine
