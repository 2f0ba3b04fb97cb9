#include <gtest/gtest.h>

#include "engine/android/HostJavaRuntime.h"
#include "engine/android/HostSdkStandIn.h"
#include "engine/android/JavaError.h"
#include "sdk/core/AndroidBridge.h"
#include "tests/support/TestEnv.h"

namespace {

using engine::HostJavaRuntime;
using engine::JavaClassRef;
using engine::JavaValue;

class HostInteropTest : public ::testing::Test {
protected:
    HostInteropTest() : host(std::make_shared<HostJavaRuntime>()) {
        engine::JavaRuntime::install(host);
        forgetBridge();
    }
    ~HostInteropTest() override {
        forgetBridge();
        engine::JavaRuntime::install(nullptr);
    }
    static void forgetBridge() {
        try {
            Kv::AndroidBridge::Instance()->Dispose();
        } catch (const engine::Error&) {
        }
    }
    // The player class with an activity that answers `method`.
    void activityAnswering(const std::string& method, JavaValue answer) {
        auto activity = HostJavaRuntime::newObject(quilltest::kPlayerJavaClass);
        activity->define(method, [answer](const auto&) { return answer; });
        host->defineClass(quilltest::kPlayerJavaClass)
            .setStatic("currentActivity", engine::JavaObjectRef(activity));
    }
    quilltest::TestPlayer player;
    std::shared_ptr<HostJavaRuntime> host;
};

TEST_F(HostInteropTest, StandInsAnswerByNameAndRefuseWhatJavaWould) {
    host->defineClass("a.B")
        .setStatic("count", 3)
        .define("sum",
                [](const std::vector<JavaValue>& a) {
                    return JavaValue(a.at(0).as<int>() + a.at(1).as<int>());
                })
        .define("boom", [](const auto&) -> JavaValue {
            throw engine::JavaError("java.lang.IllegalStateException: boom");
        });
    auto cls = JavaClassRef::bind("a.B");
    EXPECT_EQ(cls.callStatic<int>("sum", {2, 5}), 7);
    EXPECT_EQ(cls.getStatic<int>("count"), 3);
    EXPECT_THROW(cls.callStatic<std::string>("sum", {2, 5}), engine::JavaError);
    EXPECT_THROW(cls.callStatic<int>("missing"), engine::JavaError);
    EXPECT_THROW(cls.getStatic<int>("missing"), engine::JavaError);
    EXPECT_THROW(cls.callStatic("boom"), engine::JavaError);
    EXPECT_THROW(JavaClassRef::bind("a.Missing"), engine::JavaError);
    EXPECT_THROW(JavaValue("text").as<int>(), engine::JavaError);
    EXPECT_THROW(engine::JavaObjectRef().call<int>("x"), engine::MissingObjectError);
}

TEST_F(HostInteropTest, HashMapEntries) {
    engine::JavaHashMap map;
    map.put("a", 1).put("b", "x").put("a", 2);
    EXPECT_EQ(map.object().call<int>("size"), 2);
    EXPECT_EQ(map.object().call("get", {"a"}, engine::JavaType::Object), JavaValue(2));
}

// Without an installed backend, each player's own stand-in answers from that player's settings:
// nothing an earlier player was given lingers.
TEST(SdkStandIn, AnswersFromEachPlayersSettings) {
    engine::JavaRuntime::install(nullptr);
    const auto identity = [](const std::string& className) {
        auto cls = JavaClassRef::bind(className);
        auto activity = JavaClassRef::bind(quilltest::kPlayerJavaClass)
                            .getStatic<engine::JavaObjectRef>("currentActivity");
        return std::vector<std::string>{cls.callStatic<std::string>("getChannel"),
                                        cls.callStatic<std::string>("getAndroidId"),
                                        activity.call<std::string>("getVerName")};
    };
    {
        quilltest::TestPlayer first(
            [](engine::PlayerSettings& s) { s.sdkStandIn.channel = "first-channel"; });
        EXPECT_EQ(identity(Kv::AndroidBridge::kBridgeClass),
                  (std::vector<std::string>{"first-channel", "0000000000000000", "1.0.0"}));
        // The answers are live: a change shows in the next call.
        first->service<engine::HostSdkStandIn>().settings().androidId = "changed";
        EXPECT_EQ(identity(Kv::AndroidBridge::kBridgeClass).at(1), "changed");
    }
    quilltest::TestPlayer second([](engine::PlayerSettings& s) {
        s.sdkStandIn = {{"other.Sdk"}, "second-channel", "id-2", "2.0"};
    });
    EXPECT_EQ(identity("other.Sdk"), (std::vector<std::string>{"second-channel", "id-2", "2.0"}));
    EXPECT_THROW(JavaClassRef::bind(Kv::AndroidBridge::kBridgeClass), engine::JavaError)
        << "only the classes the settings name stand in";
}

TEST_F(HostInteropTest, NoPlayerClassMeansNoActivity) {
    host->defineClass(Kv::AndroidBridge::kBridgeClass);
    try {
        Kv::AndroidBridge::Instance();
        FAIL();
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "AndroidManger curActivity is null !");
    }
}

TEST_F(HostInteropTest, BothClassesMissingCallsTheActivity) {
    activityAnswering("getAndroidId", "host-activity-id");
    quilltest::LogCapture log;
    auto bridge = Kv::AndroidBridge::Instance();
    EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 2u);
    EXPECT_EQ(bridge->CallFun<std::string>("getAndroidId", {}), "host-activity-id");
    // Bound once: no more warnings.
    EXPECT_EQ(Kv::AndroidBridge::Instance(), bridge);
    EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 2u);
}

TEST_F(HostInteropTest, ActivityCallsWithoutAnActivityDoNothing) {
    activityAnswering("ready", true);
    auto bridge = Kv::AndroidBridge::Instance();
    EXPECT_TRUE(bridge->CallActivityFun<bool>("ready", {}));
    bridge->curActivity = {};
    EXPECT_FALSE(bridge->CallActivityFun<bool>("ready", {}));
    EXPECT_EQ(bridge->CallActivityFun<std::string>("ready", {}), "");
    bridge->CallActivityFun("ready");
}

}  // namespace
