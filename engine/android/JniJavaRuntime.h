#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "engine/android/JavaRuntime.h"

namespace engine {

// The JNI backend over a VM that the host gives: on a device the runtime's, in tests one the test
// boots. The framework never links the VM library itself. Every call runs in its own local
// frame, and a pending Java exception is cleared and raised as JavaError.
class JniJavaRuntime : public JavaRuntime {
public:
    // `classLoader` may be null: classes are then bound with FindClass. A native thread on a
    // device sees only system classes that way, so the host passes the app's class loader.
    explicit JniJavaRuntime(JavaVM* vm, jobject classLoader = nullptr);
    ~JniJavaRuntime() override;
    JniJavaRuntime(const JniJavaRuntime&) = delete;
    JniJavaRuntime& operator=(const JniJavaRuntime&) = delete;

    struct Context;

    std::shared_ptr<JavaClassRef::Impl> bindClass(const std::string& name) override;
    JavaObjectRef newHashMap() override;
    void hashMapPut(const JavaObjectRef& map, const std::string& key,
                    const JavaValue& value) override;

    // The calling thread's environment, attaching the thread when needed.
    JNIEnv* env() const;
    // A handle to `object` (which stays the caller's reference); empty for null.
    JavaObjectRef wrap(jobject object) const;
    // The JNI reference behind a handle of this backend; null for an empty handle.
    static jobject unwrap(const JavaObjectRef& object);

private:
    std::shared_ptr<Context> context_;
};

}  // namespace engine
