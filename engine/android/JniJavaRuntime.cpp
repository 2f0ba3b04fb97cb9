#include "engine/android/JniJavaRuntime.h"

#include "engine/text/Utf16.h"

#include <algorithm>

#include "engine/android/JavaError.h"
#include "engine/base/Errors.h"

namespace engine {

struct JniJavaRuntime::Context {
    JavaVM* vm = nullptr;
    jobject loader = nullptr;  // global reference, or null

    JNIEnv* env() const {
        void* env = nullptr;
        jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
        if (status == JNI_EDETACHED) {
            if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
                throw JavaError("cannot attach the thread to the Java VM");
            }
        } else if (status != JNI_OK) {
            throw JavaError("the Java VM does not offer JNI 1.6");
        }
        return static_cast<JNIEnv*>(env);
    }

    void release(jobject global) const {
        if (global == nullptr) {
            return;
        }
        void* env = nullptr;
        if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) {
            static_cast<JNIEnv*>(env)->DeleteGlobalRef(global);
        }
    }

    ~Context() { release(loader); }
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

namespace {
using Context = JniJavaRuntime::Context;

// Local references made inside a call die with its frame.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
        if (env_->PushLocalFrame(capacity) != 0) {
            env_->ExceptionClear();
            throw JavaError("java.lang.OutOfMemoryError: no room for JNI local references");
        }
    }
    ~LocalFrame() { env_->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* env_;
};

jstring newString(JNIEnv* env, const std::string& text) {
    const std::u16string units = utf16::toUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                          static_cast<jsize>(units.size()));
}

std::string readString(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return utf16::fromUtf16(units);
}

std::string describe(JNIEnv* env, jthrowable error) {
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString =
        throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    jobject text = toString ? env->CallObjectMethod(error, toString) : nullptr;
    if (env->ExceptionCheck() || text == nullptr) {
        env->ExceptionClear();
        return "java.lang.Throwable";
    }
    return readString(env, static_cast<jstring>(text));
}

// Clears a pending Java exception and raises it as a JavaError.
void rethrowPending(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) {
        return;
    }
    jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = describe(env, error);
    env->DeleteLocalRef(error);
    throw JavaError(what + ": " + text);
}

std::string slashed(std::string name) {
    std::replace(name.begin(), name.end(), '.', '/');
    return name;
}

// The JNI descriptor of a reference type named as Class.getName() names it: "[I" stays as it is
// (slashed), "java.lang.String" becomes "Ljava/lang/String;". Appended rather than joined with
// operator+, which GCC 12 at -O3 takes for an overlapping copy (-Wrestrict).
std::string referenceDescriptor(const std::string& name) {
    if (!name.empty() && name[0] == '[') {
        return slashed(name);
    }
    std::string descriptor = "L";
    descriptor += slashed(name);
    descriptor += ';';
    return descriptor;
}

std::string className(JNIEnv* env, jclass cls) {
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, getName));
    rethrowPending(env, "Class.getName");
    return readString(env, name);
}

// The JNI descriptor of a class object ("I", "[I", "Ljava/lang/String;").
std::string descriptorOf(JNIEnv* env, jclass cls) {
    const std::string name = className(env, cls);
    static const std::pair<const char*, const char*> primitives[] = {
        {"boolean", "Z"}, {"byte", "B"},  {"char", "C"},   {"short", "S"}, {"int", "I"},
        {"long", "J"},    {"float", "F"}, {"double", "D"}, {"void", "V"}};
    for (const auto& [java, jni] : primitives) {
        if (name == java) {
            return jni;
        }
    }
    return referenceDescriptor(name);
}

const char* resultDescriptor(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "V";
        case JavaType::Bool:
            return "Z";
        case JavaType::Int:
            return "I";
        case JavaType::Float:
            return "F";
        case JavaType::Double:
            return "D";
        case JavaType::Text:
            return "Ljava/lang/String;";
        case JavaType::BoolArray:
            return "[Z";
        case JavaType::IntArray:
            return "[I";
        case JavaType::FloatArray:
            return "[F";
        case JavaType::DoubleArray:
            return "[D";
        case JavaType::TextArray:
            return "[Ljava/lang/String;";
        case JavaType::Object:
            return nullptr;  // resolved by reflection
    }
    return nullptr;
}

jclass primitiveClass(JNIEnv* env, const char* box) {
    jclass boxed = env->FindClass(box);
    jfieldID type = env->GetStaticFieldID(boxed, "TYPE", "Ljava/lang/Class;");
    return static_cast<jclass>(env->GetStaticObjectField(boxed, type));
}

}  // namespace

// One object handle: a global reference and its class name.
class JniObject : public JavaObjectRef::Impl {
public:
    JniObject(std::shared_ptr<Context> context, jobject global, std::string name)
        : context_(std::move(context)), global_(global), name_(std::move(name)) {}
    ~JniObject() override { context_->release(global_); }
    JniObject(const JniObject&) = delete;
    JniObject& operator=(const JniObject&) = delete;

    std::string className() const override { return name_; }
    JavaValue call(const std::string& method, const std::vector<JavaValue>& args,
                   JavaType result) override;
    jobject get() const { return global_; }

private:
    std::shared_ptr<Context> context_;
    jobject global_;
    std::string name_;
};

namespace {

JavaObjectRef wrapObject(const std::shared_ptr<Context>& context, JNIEnv* env, jobject object) {
    if (object == nullptr) {
        return {};
    }
    jclass cls = env->GetObjectClass(object);
    std::string name = className(env, cls);
    env->DeleteLocalRef(cls);
    jobject global = env->NewGlobalRef(object);
    if (global == nullptr) {
        rethrowPending(env, "NewGlobalRef");
        throw JavaError("java.lang.OutOfMemoryError: no room for a JNI global reference");
    }
    return JavaObjectRef(std::make_shared<JniObject>(context, global, std::move(name)));
}

jobject objectOf(const JavaValue& value) {
    auto object = value.as<JavaObjectRef>();
    return JniJavaRuntime::unwrap(object);
}

std::string argumentDescriptor(const JavaValue& value) {
    switch (value.type()) {
        case JavaType::Bool:
        case JavaType::Int:
        case JavaType::Float:
        case JavaType::Double:
        case JavaType::Text:
            return resultDescriptor(value.type());
        default:
            break;
    }
    if (value.isNull()) {
        return "Ljava/lang/Object;";
    }
    if (value.holds<JavaValue::Array>()) {
        throw ArgumentError("arrays cannot be passed to Java methods");
    }
    return referenceDescriptor(value.as<JavaObjectRef>().className());
}

// The JNI arguments; texts become local references of the caller's frame.
std::vector<jvalue> toJni(JNIEnv* env, const std::vector<JavaValue>& args) {
    std::vector<jvalue> out(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const JavaValue& a = args[i];
        switch (a.type()) {
            case JavaType::Bool:
                out[i].z = a.as<bool>() ? JNI_TRUE : JNI_FALSE;
                break;
            case JavaType::Int:
                out[i].i = a.as<int>();
                break;
            case JavaType::Float:
                out[i].f = a.as<float>();
                break;
            case JavaType::Double:
                out[i].d = a.as<double>();
                break;
            case JavaType::Text:
                out[i].l = newString(env, a.as<std::string>());
                rethrowPending(env, "NewString");
                break;
            default:
                out[i].l = a.isNull() ? nullptr : objectOf(a);
                break;
        }
    }
    return out;
}

// The parameter classes, for looking a method up by reflection.
jobjectArray parameterClasses(JNIEnv* env, const std::vector<JavaValue>& args) {
    jclass classClass = env->FindClass("java/lang/Class");
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(args.size()), classClass, nullptr);
    rethrowPending(env, "NewObjectArray");
    for (std::size_t i = 0; i < args.size(); ++i) {
        const JavaValue& a = args[i];
        jclass cls = nullptr;
        switch (a.type()) {
            case JavaType::Bool:
                cls = primitiveClass(env, "java/lang/Boolean");
                break;
            case JavaType::Int:
                cls = primitiveClass(env, "java/lang/Integer");
                break;
            case JavaType::Float:
                cls = primitiveClass(env, "java/lang/Float");
                break;
            case JavaType::Double:
                cls = primitiveClass(env, "java/lang/Double");
                break;
            case JavaType::Text:
                cls = env->FindClass("java/lang/String");
                break;
            default:
                cls = a.isNull() ? env->FindClass("java/lang/Object")
                                 : env->GetObjectClass(objectOf(a));
                break;
        }
        rethrowPending(env, "parameter class");
        env->SetObjectArrayElement(out, static_cast<jsize>(i), cls);
        env->DeleteLocalRef(cls);
    }
    return out;
}

// The descriptor of the declared result of a public method, for object results.
std::string reflectedResult(JNIEnv* env, jclass cls, const std::string& owner,
                            const std::string& method, const std::vector<JavaValue>& args) {
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getMethod = env->GetMethodID(classClass, "getMethod",
                                           "(Ljava/lang/String;[Ljava/lang/Class;)"
                                           "Ljava/lang/reflect/Method;");
    jstring name = newString(env, method);
    jobject found = env->CallObjectMethod(cls, getMethod, name, parameterClasses(env, args));
    rethrowPending(env, "Java method " + owner + "." + method);
    jclass methodClass = env->GetObjectClass(found);
    jmethodID getReturnType = env->GetMethodID(methodClass, "getReturnType", "()Ljava/lang/Class;");
    auto type = static_cast<jclass>(env->CallObjectMethod(found, getReturnType));
    rethrowPending(env, "Method.getReturnType");
    std::string descriptor = descriptorOf(env, type);
    if (descriptor[0] != 'L' && descriptor[0] != '[') {
        throw JavaError("java.lang.NoSuchMethodError: " + owner + "." + method +
                        " returns a primitive, not an object");
    }
    return descriptor;
}

template <class Array, class Elem, class Get>
JavaValue readArray(JNIEnv* env, jobject array, Get get) {
    if (array == nullptr) {
        return {};
    }
    auto typed = static_cast<Array>(array);
    const jsize length = env->GetArrayLength(typed);
    std::vector<Elem> items(static_cast<std::size_t>(length));
    (env->*get)(typed, 0, length, items.data());
    JavaValue::Array out;
    out.reserve(items.size());
    for (auto item : items) {
        if constexpr (std::is_same_v<Elem, jboolean>) {
            out.emplace_back(item != JNI_FALSE);
        } else {
            out.emplace_back(item);
        }
    }
    return JavaValue(std::move(out));
}

// Turns an object result into a value of the wanted type.
JavaValue readObject(const std::shared_ptr<Context>& context, JNIEnv* env, jobject value,
                     JavaType type) {
    switch (type) {
        case JavaType::Text:
            return value == nullptr ? JavaValue()
                                    : JavaValue(readString(env, static_cast<jstring>(value)));
        case JavaType::BoolArray:
            return readArray<jbooleanArray, jboolean>(env, value, &JNIEnv::GetBooleanArrayRegion);
        case JavaType::IntArray:
            return readArray<jintArray, jint>(env, value, &JNIEnv::GetIntArrayRegion);
        case JavaType::FloatArray:
            return readArray<jfloatArray, jfloat>(env, value, &JNIEnv::GetFloatArrayRegion);
        case JavaType::DoubleArray:
            return readArray<jdoubleArray, jdouble>(env, value, &JNIEnv::GetDoubleArrayRegion);
        case JavaType::TextArray: {
            if (value == nullptr) {
                return {};
            }
            auto array = static_cast<jobjectArray>(value);
            const jsize length = env->GetArrayLength(array);
            JavaValue::Array out;
            for (jsize i = 0; i < length; ++i) {
                auto item = static_cast<jstring>(env->GetObjectArrayElement(array, i));
                rethrowPending(env, "GetObjectArrayElement");
                out.emplace_back(item == nullptr ? JavaValue() : JavaValue(readString(env, item)));
                env->DeleteLocalRef(item);
            }
            return JavaValue(std::move(out));
        }
        default:
            return JavaValue(wrapObject(context, env, value));
    }
}

// Calls a static method (object null) or an instance method of `cls`.
JavaValue invoke(const std::shared_ptr<Context>& context, jclass cls, jobject object,
                 const std::string& owner, const std::string& method,
                 const std::vector<JavaValue>& args, JavaType result) {
    JNIEnv* env = context->env();
    LocalFrame frame(env, static_cast<jint>(16 + args.size()));
    std::string signature = "(";
    for (const auto& a : args) {
        signature += argumentDescriptor(a);
    }
    signature += ")";
    const char* plain = resultDescriptor(result);
    signature += plain ? plain : reflectedResult(env, cls, owner, method, args);

    const std::string where = "Java method " + owner + "." + method + signature;
    jmethodID id = object ? env->GetMethodID(cls, method.c_str(), signature.c_str())
                          : env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    rethrowPending(env, where);
    const std::vector<jvalue> jargs = toJni(env, args);
    const jvalue* a = jargs.data();

    JavaValue out;
    jobject ref = nullptr;
    switch (result) {
        case JavaType::Void:
            object ? env->CallVoidMethodA(object, id, a) : env->CallStaticVoidMethodA(cls, id, a);
            break;
        case JavaType::Bool: {
            jboolean v = object ? env->CallBooleanMethodA(object, id, a)
                                : env->CallStaticBooleanMethodA(cls, id, a);
            out = JavaValue(v != JNI_FALSE);
            break;
        }
        case JavaType::Int:
            out = JavaValue(static_cast<int>(object ? env->CallIntMethodA(object, id, a)
                                                    : env->CallStaticIntMethodA(cls, id, a)));
            break;
        case JavaType::Float:
            out = JavaValue(static_cast<float>(object ? env->CallFloatMethodA(object, id, a)
                                                      : env->CallStaticFloatMethodA(cls, id, a)));
            break;
        case JavaType::Double:
            out = JavaValue(static_cast<double>(object ? env->CallDoubleMethodA(object, id, a)
                                                       : env->CallStaticDoubleMethodA(cls, id, a)));
            break;
        default:
            ref = object ? env->CallObjectMethodA(object, id, a)
                         : env->CallStaticObjectMethodA(cls, id, a);
            break;
    }
    rethrowPending(env, where);
    if (result >= JavaType::Text) {
        out = readObject(context, env, ref, result);
    }
    return out;
}

}  // namespace

JavaValue JniObject::call(const std::string& method, const std::vector<JavaValue>& args,
                          JavaType result) {
    JNIEnv* env = context_->env();
    LocalFrame frame(env, 4);
    jclass cls = env->GetObjectClass(global_);
    return invoke(context_, cls, global_, name_, method, args, result);
}

// One bound class: a global reference to it.
class JniClass : public JavaClassRef::Impl {
public:
    JniClass(std::shared_ptr<Context> context, jclass global, std::string name)
        : context_(std::move(context)), global_(global), name_(std::move(name)) {}
    ~JniClass() override { context_->release(global_); }
    JniClass(const JniClass&) = delete;
    JniClass& operator=(const JniClass&) = delete;

    std::string name() const override { return name_; }

    JavaValue getStatic(const std::string& field, JavaType type) override {
        JNIEnv* env = context_->env();
        LocalFrame frame(env, 16);
        const std::string where = "Java field " + name_ + "." + field;
        std::string signature;
        if (const char* plain = resultDescriptor(type);
            plain != nullptr && type != JavaType::Void) {
            signature = plain;
        } else if (type == JavaType::Object) {
            jclass classClass = env->FindClass("java/lang/Class");
            jmethodID getField = env->GetMethodID(classClass, "getField",
                                                  "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
            jobject found = env->CallObjectMethod(global_, getField, newString(env, field));
            rethrowPending(env, where);
            jclass fieldClass = env->GetObjectClass(found);
            jmethodID getType = env->GetMethodID(fieldClass, "getType", "()Ljava/lang/Class;");
            auto fieldType = static_cast<jclass>(env->CallObjectMethod(found, getType));
            rethrowPending(env, where);
            signature = descriptorOf(env, fieldType);
            if (signature[0] != 'L' && signature[0] != '[') {
                throw JavaError("java.lang.NoSuchFieldError: " + name_ + "." + field +
                                " is a primitive, not an object");
            }
        } else {
            throw ArgumentError("a field cannot be read as void");
        }
        jfieldID id = env->GetStaticFieldID(global_, field.c_str(), signature.c_str());
        rethrowPending(env, where);
        JavaValue out;
        switch (type) {
            case JavaType::Bool:
                out = JavaValue(env->GetStaticBooleanField(global_, id) != JNI_FALSE);
                break;
            case JavaType::Int:
                out = JavaValue(static_cast<int>(env->GetStaticIntField(global_, id)));
                break;
            case JavaType::Float:
                out = JavaValue(static_cast<float>(env->GetStaticFloatField(global_, id)));
                break;
            case JavaType::Double:
                out = JavaValue(static_cast<double>(env->GetStaticDoubleField(global_, id)));
                break;
            default:
                out = readObject(context_, env, env->GetStaticObjectField(global_, id), type);
                break;
        }
        rethrowPending(env, where);
        return out;
    }

    JavaValue callStatic(const std::string& method, const std::vector<JavaValue>& args,
                         JavaType result) override {
        return invoke(context_, global_, nullptr, name_, method, args, result);
    }

private:
    std::shared_ptr<Context> context_;
    jclass global_;
    std::string name_;
};

JniJavaRuntime::JniJavaRuntime(JavaVM* vm, jobject classLoader)
    : context_(std::make_shared<Context>()) {
    if (vm == nullptr) {
        throw ArgumentError("JniJavaRuntime needs a Java VM");
    }
    context_->vm = vm;
    if (classLoader != nullptr) {
        context_->loader = env()->NewGlobalRef(classLoader);
    }
}

JniJavaRuntime::~JniJavaRuntime() = default;

JNIEnv* JniJavaRuntime::env() const {
    return context_->env();
}

std::shared_ptr<JavaClassRef::Impl> JniJavaRuntime::bindClass(const std::string& name) {
    JNIEnv* env = context_->env();
    LocalFrame frame(env, 8);
    const std::string where = "can't bind Java class '" + name + "'";
    jclass cls = nullptr;
    if (context_->loader != nullptr) {
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        jmethodID loadClass =
            env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        cls = static_cast<jclass>(
            env->CallObjectMethod(context_->loader, loadClass, newString(env, name)));
    } else {
        cls = env->FindClass(slashed(name).c_str());
    }
    rethrowPending(env, where);
    if (cls == nullptr) {
        throw JavaError(where);
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(cls));
    return std::make_shared<JniClass>(context_, global, name);
}

JavaObjectRef JniJavaRuntime::newHashMap() {
    JNIEnv* env = context_->env();
    LocalFrame frame(env, 8);
    jclass mapClass = env->FindClass("java/util/HashMap");
    rethrowPending(env, "java.util.HashMap");
    jmethodID make = env->GetMethodID(mapClass, "<init>", "()V");
    jobject map = env->NewObject(mapClass, make);
    rethrowPending(env, "new java.util.HashMap");
    return wrapObject(context_, env, map);
}

void JniJavaRuntime::hashMapPut(const JavaObjectRef& map, const std::string& key,
                                const JavaValue& value) {
    JNIEnv* env = context_->env();
    LocalFrame frame(env, 8);
    jobject target = unwrap(map);
    if (target == nullptr) {
        throw MissingObjectError("java.util.HashMap.put on a null map");
    }
    // Map values are objects: primitives go in their boxes.
    auto box = [&](const char* cls, const char* sig, jvalue v) -> jobject {
        jclass boxed = env->FindClass(cls);
        jmethodID valueOf = env->GetStaticMethodID(boxed, "valueOf", sig);
        return env->CallStaticObjectMethodA(boxed, valueOf, &v);
    };
    jvalue v{};
    jobject boxedValue = nullptr;
    switch (value.type()) {
        case JavaType::Bool:
            v.z = value.as<bool>() ? JNI_TRUE : JNI_FALSE;
            boxedValue = box("java/lang/Boolean", "(Z)Ljava/lang/Boolean;", v);
            break;
        case JavaType::Int:
            v.i = value.as<int>();
            boxedValue = box("java/lang/Integer", "(I)Ljava/lang/Integer;", v);
            break;
        case JavaType::Float:
            v.f = value.as<float>();
            boxedValue = box("java/lang/Float", "(F)Ljava/lang/Float;", v);
            break;
        case JavaType::Double:
            v.d = value.as<double>();
            boxedValue = box("java/lang/Double", "(D)Ljava/lang/Double;", v);
            break;
        case JavaType::Text:
            boxedValue = newString(env, value.as<std::string>());
            break;
        default:
            if (value.holds<JavaValue::Array>()) {
                throw ArgumentError("arrays cannot be put into a java.util.HashMap");
            }
            boxedValue = value.isNull() ? nullptr : objectOf(value);
            break;
    }
    rethrowPending(env, "boxing a map value");
    jclass mapClass = env->GetObjectClass(target);
    jmethodID put = env->GetMethodID(mapClass, "put",
                                     "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    env->CallObjectMethod(target, put, newString(env, key), boxedValue);
    rethrowPending(env, "java.util.HashMap.put");
}

JavaObjectRef JniJavaRuntime::wrap(jobject object) const {
    JNIEnv* env = context_->env();
    LocalFrame frame(env, 4);
    return wrapObject(context_, env, object);
}

jobject JniJavaRuntime::unwrap(const JavaObjectRef& object) {
    if (!object) {
        return nullptr;
    }
    auto* jni = dynamic_cast<JniObject*>(object.impl());
    if (jni == nullptr) {
        throw ArgumentError("the Java object " + object.className() +
                            " does not belong to the JNI backend");
    }
    return jni->get();
}

}  // namespace engine
