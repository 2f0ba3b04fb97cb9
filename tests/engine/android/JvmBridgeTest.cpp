#include <jni.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/android/JavaError.h"
#include "engine/android/JavaHashMap.h"
#include "engine/android/JavaRuntime.h"
#include "engine/android/JniJavaRuntime.h"
#include "engine/base/Errors.h"
#include "sdk/core/AndroidBridge.h"
#include "sdk/core/CoreManager.h"
#include "tests/support/TestEnv.h"

namespace {

using engine::JavaClassRef;
using engine::JavaValue;

const char* const kBridgeMissing =
    "AndroidBridge:OnsingletonInit can't find 'com.norvant.game.AndroidBridge'";
const char* const kFallbackMissing =
    "AndroidBridge:OnsingletonInit can't find 'androidx.appcompat.app.nat.vm.AB'";

// One VM per process (a VM cannot be made twice) and one player whose core manager every test
// shares; each test loads the Java classes of its case through a class loader of its own, so
// their static state starts fresh.
class JvmEnvironment : public ::testing::Environment {
public:
    static JavaVM* vm;
    static std::unique_ptr<quilltest::TestPlayer> player;

    void SetUp() override {
        JavaVMOption options[] = {{const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
                                  {const_cast<char*>("-Xmx64m"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 3;
        args.options = options;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
        player = std::make_unique<quilltest::TestPlayer>();
    }
    void TearDown() override {
        player.reset();
        engine::JavaRuntime::install(nullptr);
    }
};
JavaVM* JvmEnvironment::vm = nullptr;
std::unique_ptr<quilltest::TestPlayer> JvmEnvironment::player;
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

JNIEnv* jniEnv() {
    void* env = nullptr;
    JvmEnvironment::vm->GetEnv(&env, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(env);
}

// A class loader over the compiled classes of one case (a local reference of the caller).
jobject loaderFor(const std::string& folder) {
    JNIEnv* env = jniEnv();
    const std::string path = std::string(QUILL_JAVA_CLASSES) + "/" + folder + "/";
    env->PushLocalFrame(16);
    auto checked = [env](auto value) {
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            ADD_FAILURE() << "Java exception while making a class loader";
        }
        return value;
    };
    jclass fileClass = env->FindClass("java/io/File");
    jobject file = checked(
        env->NewObject(fileClass, env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V"),
                       env->NewStringUTF(path.c_str())));
    jobject uri = checked(
        env->CallObjectMethod(file, env->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;")));
    jclass uriClass = env->FindClass("java/net/URI");
    jobject url = checked(
        env->CallObjectMethod(uri, env->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;")));
    jobjectArray urls = env->NewObjectArray(1, env->FindClass("java/net/URL"), url);
    jclass loaderClass = env->FindClass("java/net/URLClassLoader");
    jobject loader = checked(env->NewObject(
        loaderClass, env->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"), urls));
    return env->PopLocalFrame(loader);
}

class JvmBridgeTest : public ::testing::Test {
protected:
    void TearDown() override {
        forgetBridge();
        engine::JavaRuntime::install(nullptr);
    }

    void useClasses(const std::string& folder) {
        jobject loader = loaderFor(folder);
        engine::JavaRuntime::install(
            std::make_shared<engine::JniJavaRuntime>(JvmEnvironment::vm, loader));
        jniEnv()->DeleteLocalRef(loader);
        forgetBridge();
    }

    static void forgetBridge() {
        try {
            Kv::AndroidBridge::Instance()->Dispose();
        } catch (const engine::Error&) {
        }
    }

    static void launchActivity() {
        JavaClassRef::bind(quilltest::kPlayerJavaClass).callStatic("launch");
    }

    static engine::Ref<Kv::CoreManager> core() {
        auto manager = Kv::CoreManager::Instance();
        EXPECT_TRUE(manager);
        return manager;
    }
};

TEST_F(JvmBridgeTest, IdentityComesFromTheSdkBridgeClass) {
    useClasses("full");
    launchActivity();
    quilltest::LogCapture log;
    EXPECT_EQ(core()->GetChannel(), "sdk-channel");
    EXPECT_EQ(core()->GetAndroidId(), "sdk-android-id");
    EXPECT_EQ(core()->GetVerName(), "2.3.4");
    EXPECT_TRUE(log.texts(engine::LogLevel::Warning).empty());
}

TEST_F(JvmBridgeTest, FallbackClassAnswersAfterOneWarning) {
    useClasses("fallback");
    launchActivity();
    quilltest::LogCapture log;
    EXPECT_EQ(core()->GetChannel(), "fallback-channel");
    EXPECT_EQ(core()->GetAndroidId(), "fallback-android-id");
    EXPECT_EQ(core()->GetVerName(), "fallback-1.0");
    EXPECT_EQ(log.texts(engine::LogLevel::Warning), std::vector<std::string>{kBridgeMissing});
}

TEST_F(JvmBridgeTest, BothClassesMissingGoesToTheActivity) {
    useClasses("none");
    launchActivity();
    quilltest::LogCapture log;
    EXPECT_EQ(core()->GetAndroidId(), "activity-android-id");
    EXPECT_EQ(core()->GetVerName(), "activity-1.0");
    EXPECT_EQ(log.texts(engine::LogLevel::Warning),
              (std::vector<std::string>{kBridgeMissing, kFallbackMissing}));
    EXPECT_FALSE(Kv::AndroidBridge::Instance()->androidBridgeClass);
}

TEST_F(JvmBridgeTest, NoActivityFailsAndTheNextCallBindsAgain) {
    useClasses("full");
    try {
        core()->GetAndroidId();
        FAIL() << "no error without an activity";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "AndroidManger curActivity is null !");
    }
    launchActivity();
    EXPECT_EQ(core()->GetAndroidId(), "sdk-android-id");
}

TEST_F(JvmBridgeTest, JavaExceptionOfAnSdkMethodReachesTheCaller) {
    useClasses("full");
    launchActivity();
    auto bridge = Kv::AndroidBridge::Instance();
    bridge->CallFun("refuseIdentity", {true});
    try {
        core()->GetAndroidId();
        FAIL() << "the Java exception was lost";
    } catch (const engine::JavaError& e) {
        EXPECT_NE(std::string(e.what()).find("java.lang.IllegalStateException: sdk refused"),
                  std::string::npos)
            << e.what();
    }
    // The exception was cleared: the VM goes on answering.
    bridge->CallFun("refuseIdentity", {false});
    EXPECT_EQ(core()->GetAndroidId(), "sdk-android-id");
}

TEST_F(JvmBridgeTest, BoundClassWithoutTheMethodDoesNotFallBackToTheActivity) {
    useClasses("full");
    launchActivity();
    auto bridge = Kv::AndroidBridge::Instance();
    EXPECT_THROW(bridge->CallFun<std::string>("onlyOnActivity", {}), engine::JavaError);
    EXPECT_EQ(bridge->CallActivityFun<std::string>("onlyOnActivity", {}), "activity-only");
    EXPECT_EQ(bridge->CallActivityFun<int>("add", {2, 3}), 5);
    EXPECT_TRUE(bridge->CallActivityFun<bool>("isReady", {}));
}

class JniInteropTest : public JvmBridgeTest {
protected:
    void SetUp() override {
        useClasses("full");
        sdk = JavaClassRef::bind("com.norvant.game.AndroidBridge");
    }
    JavaClassRef sdk;
};

TEST_F(JniInteropTest, SignatureFollowsTheBoxedArguments) {
    EXPECT_EQ(sdk.callStatic<std::string>("describe",
                                          {7, 1.5f, 2.25, true, "h\xC3\xA9llo \xF0\x9F\x98\x80"}),
              "7|1.5|2.25|true|h\xC3\xA9llo \xF0\x9F\x98\x80");
    EXPECT_TRUE(sdk.callStatic<bool>("isEven", {4}));
    EXPECT_FALSE(sdk.callStatic<bool>("isEven", {3}));
    // A supplementary character is two UTF-16 units on the Java side.
    EXPECT_EQ(sdk.callStatic<int>("length", {"\xF0\x9F\x98\x80"}), 2);
    // No int overload taking a text: the call is refused, not guessed.
    EXPECT_THROW(sdk.callStatic<bool>("isEven", {"4"}), engine::JavaError);
    EXPECT_THROW(sdk.callStatic<std::string>("isEven", {4}), engine::JavaError);
}

TEST_F(JniInteropTest, TextArrayObjectAndNullResults) {
    EXPECT_EQ(sdk.callStatic<std::vector<std::string>>("words", {"a bc d"}),
              (std::vector<std::string>{"a", "bc", "d"}));
    EXPECT_EQ(sdk.callStatic<std::vector<int>>("squares", {4}), (std::vector<int>{0, 1, 4, 9}));
    EXPECT_TRUE(sdk.callStatic("nothing", {}, engine::JavaType::Text).isNull());
    EXPECT_EQ(sdk.callStatic<std::string>("nothing"), "");

    auto builder = sdk.callStatic<engine::JavaObjectRef>("builder", {"abc"});
    ASSERT_TRUE(builder);
    EXPECT_EQ(builder.className(), "java.lang.StringBuilder");
    EXPECT_EQ(builder.call<int>("length"), 3);
    EXPECT_EQ(builder.call<std::string>("toString"), "abc");
}

TEST_F(JniInteropTest, HashMapIsBuiltEntryByEntryAndPassed) {
    engine::JavaHashMap map;
    map.put("b", true).put("a", 1).put("c", "x").put("d", 0.5).put("e", 0.25f).put("f", nullptr);
    map.put("a", 2);  // replaces
    EXPECT_EQ(map.object().className(), "java.util.HashMap");
    EXPECT_EQ(map.object().call<int>("size"), 6);
    EXPECT_EQ(sdk.callStatic<std::string>("describeMap", {map}),
              "a=Integer:2;b=Boolean:true;c=String:x;d=Double:0.5;e=Float:0.25;f=null;");
}

TEST_F(JniInteropTest, JavaExceptionsMissingClassesAndFields) {
    try {
        sdk.callStatic<int>("fail", {"nope"});
        FAIL();
    } catch (const engine::JavaError& e) {
        EXPECT_NE(std::string(e.what()).find("java.lang.UnsupportedOperationException: nope"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(JavaClassRef::bind("com.norvant.game.Missing"), engine::JavaError);
    auto player = JavaClassRef::bind(quilltest::kPlayerJavaClass);
    EXPECT_THROW(player.getStatic<int>("noSuchField"), engine::JavaError);
    EXPECT_FALSE(player.getStatic<engine::JavaObjectRef>("currentActivity"));
    player.callStatic("launch");
    player.callStatic("launch");
    EXPECT_EQ(player.getStatic<int>("launches"), 2);
    EXPECT_EQ(player.getStatic<engine::JavaObjectRef>("currentActivity").className(),
              quilltest::kPlayerJavaClass);
}

TEST_F(JniInteropTest, ManyCallsDoNotHoldLocalReferences) {
    // A reference that native code still holds keeps its object from a full collection, so the
    // objects that the calls handed over (argument, array, words) and that survive one are the
    // references the calls leaked. A reference held on purpose shows that the count sees them.
    ASSERT_EQ(sdk.callStatic<int>("stillReachable"), 0);
    {
        const auto held = sdk.callStatic<engine::JavaObjectRef>("builder", {"kept"});
        EXPECT_EQ(sdk.callStatic<int>("stillReachable"), 1);
    }
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(sdk.callStatic<std::vector<std::string>>("words", {"x y"}).size(), 2u);
    }
    EXPECT_EQ(sdk.callStatic<int>("stillReachable"), 0);
}

}  // namespace
