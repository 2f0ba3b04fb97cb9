#include <gtest/gtest.h>

#include <string>

#include "engine/base/Errors.h"
#include "sdk/core/Singleton.h"
#include "tests/support/TestEnv.h"

// Each reaches its own Instance on its first attempt only, from its constructor or its set-up.
namespace reentry {
struct FromConstructor : Kv::Extend::Singleton<FromConstructor> {
    static inline int reaches = 0;
    static inline int alive = 0;
    FromConstructor() {
        if (++reaches == 1) {
            Instance();
        }
        ++alive;  // made whole
    }
    ~FromConstructor() override { --alive; }
};
struct FromSetUp : Kv::Extend::Singleton<FromSetUp> {
    static inline int reaches = 0;
    static inline int alive = 0;
    FromSetUp() { ++alive; }
    ~FromSetUp() override { --alive; }
    void OnSingletonInit() override {
        if (++reaches == 1) {
            Instance();
        }
    }
};
}  // namespace reentry

namespace {

struct Counted : Kv::Extend::Singleton<Counted> {
    int inits = 0;
    void OnSingletonInit() override { ++inits; }
};

// Its constructor is open to the base only, so the creator finds no public one.
class Hidden : public Kv::Extend::Singleton<Hidden> {
public:
    int inits = 0;
    void OnSingletonInit() override { ++inits; }

private:
    friend class Kv::Extend::Singleton<Hidden>;
    Hidden() = default;
};

struct Failing : Kv::Extend::Singleton<Failing> {
    static inline int attempts = 0;
    static inline bool fail = true;
    void OnSingletonInit() override {
        ++attempts;
        if (fail) {
            throw engine::Error("set-up failed");
        }
    }
};

TEST(SingletonTest, OneObjectSetUpOnceUntilDisposed) {
    auto first = Counted::Instance();
    EXPECT_EQ(Counted::Instance(), first);
    EXPECT_EQ(first->inits, 1);
    first->Dispose();
    auto second = Counted::Instance();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->inits, 1);
    EXPECT_EQ(first->inits, 1);  // a holder keeps its old object alive
    second->Dispose();
}

TEST(SingletonTest, WithoutAPublicConstructorItIsMadeWithoutSetUp) {
    quilltest::LogCapture log;
    auto made = Hidden::Instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->inits, 0);
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{
                  "Non-Public Constructor() not found! in (anonymous namespace)::Hidden",
                  "new Instance()"}));
    made->Dispose();
}

TEST(SingletonTest, FailedCreationReachesTheCallerAndIsTriedAgain) {
    EXPECT_THROW(Failing::Instance(), engine::Error);
    EXPECT_THROW(Failing::Instance(), engine::Error);
    EXPECT_EQ(Failing::attempts, 2);
    Failing::fail = false;
    auto made = Failing::Instance();
    EXPECT_TRUE(made);
    EXPECT_EQ(Failing::Instance(), made);
    EXPECT_EQ(Failing::attempts, 3);
    EXPECT_THROW(made->init(), engine::NotImplementedError);
    made->Dispose();
}

template <class T>
void expectReachingItselfRefused(const std::string& name) {
    SCOPED_TRACE(name);
    try {
        T::Instance();
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Kv::Extend::Singleton<" + name +
                                             ">::Instance reached again while its instance is "
                                             "being made");
    }
    EXPECT_EQ(T::alive, 0) << "the half-made object is gone";
    auto made = T::Instance();
    EXPECT_EQ(T::Instance(), made);
    EXPECT_EQ(T::reaches, 2);
    EXPECT_EQ(T::alive, 1);
    made->Dispose();
}

TEST(SingletonTest, ReachingItsOwnInstanceWhileMadeGetsAClearErrorAndStoresNothing) {
    expectReachingItselfRefused<reentry::FromConstructor>("reentry::FromConstructor");
    expectReachingItselfRefused<reentry::FromSetUp>("reentry::FromSetUp");
}

}  // namespace
