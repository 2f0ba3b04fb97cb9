#include "engine/android/JavaClassRef.h"

#include "engine/android/JavaRuntime.h"
#include "engine/base/Errors.h"

namespace engine {

JavaClassRef JavaClassRef::bind(const std::string& name) {
    return JavaClassRef(JavaRuntime::current().bindClass(name));
}

std::string JavaClassRef::name() const {
    return impl_ ? impl_->name() : "";
}

JavaClassRef::Impl& JavaClassRef::checked() const {
    if (!impl_) {
        throw MissingObjectError("no Java class is bound");
    }
    return *impl_;
}

JavaValue JavaClassRef::getStatic(const std::string& field, JavaType type) const {
    return checked().getStatic(field, type);
}

JavaValue JavaClassRef::callStatic(const std::string& method, const std::vector<JavaValue>& args,
                                   JavaType result) const {
    return checked().callStatic(method, args, result);
}

}  // namespace engine
