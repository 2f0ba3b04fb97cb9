/*
 * Exercises two kinds of lazily made singleton: components that live on a scene object and are
 * found or created through Instance, and plain objects built by their constructor on first access.
 * The component tests share a fixture that gives each test its own player, and count Init runs to
 * tell waking, finding and creating apart. The plain tests use types whose first construction
 * fails, then check that a later access builds one object and keeps it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/SceneObject.h"
#include "engine/base/Errors.h"
#include "foundation/MonoSingleton.h"
#include "foundation/Singleton.h"
#include "tests/support/TestEnv.h"

namespace game {
// Lives in a namespace so that the created object's name shows the qualified type name.
class Counter : public MonoSingleton<Counter> {
public:
    int inits = 0;
    void Init() override { ++inits; }
};
}  // namespace game

class Other : public MonoSingleton<Other> {};

// Removes itself as it wakes, so the add in Instance yields no component.
class Vanishing : public MonoSingleton<Vanishing> {
protected:
    void awake() override { engine::destroy(*this); }
};

class MonoSingletonTest : public ::testing::Test {
protected:
    quilltest::TestPlayer player;
};

TEST_F(MonoSingletonTest, FirstAccessMakesANamedObjectAndRunsInitTwice) {
    game::Counter& c = game::Counter::Instance();
    EXPECT_EQ(c.sceneObject().name(), "Singleton_game::Counter");
    // Waking accounts for one Init, as with the placed component in the next test; the access that
    // creates the object adds the second.
    EXPECT_EQ(c.inits, 2);
    EXPECT_EQ(&game::Counter::Instance(), &c);
    EXPECT_EQ(c.inits, 2);
    EXPECT_EQ(c.sceneObject().components().size(), 1u);
    EXPECT_NE(static_cast<void*>(&Other::Instance()), static_cast<void*>(&c));
}

TEST_F(MonoSingletonTest, AComponentThatWakesFirstRegistersWithOneInit) {
    auto placed = player->scenes().createObject("placed")->addComponent<game::Counter>();
    EXPECT_EQ(placed->inits, 1);
    EXPECT_EQ(&game::Counter::Instance(), placed.get());
    EXPECT_EQ(placed->inits, 1);
}

TEST_F(MonoSingletonTest, ASecondComponentRemovesItselfAndLeavesItsObject) {
    auto first = player->scenes().createObject("one")->addComponent<game::Counter>();
    auto holder = player->scenes().createObject("two");
    auto second = holder->addComponent<game::Counter>();
    EXPECT_FALSE(second);
    EXPECT_TRUE(holder);
    EXPECT_EQ(&game::Counter::Instance(), first.get());
}

TEST_F(MonoSingletonTest, FoundBeforeItWokeRunsNoInit) {
    game::Counter* found = nullptr;
    // Within the load callback the component is added but not yet awake, so Instance finds it in
    // the scene. Neither the find nor the later wake calls Init, which leaves the count at 0.
    player->scenes().loadScene("s", [&] {
        player->scenes().createObject("early")->addComponent<game::Counter>();
        found = &game::Counter::Instance();
    });
    EXPECT_EQ(found->inits, 0);
    EXPECT_EQ(&game::Counter::Instance(), found);
}

TEST_F(MonoSingletonTest, ADestroyedInstanceIsFoundOrMadeAgain) {
    game::Counter& first = game::Counter::Instance();
    engine::destroy(first.sceneObject());
    auto other = player->scenes().createObject("spare")->addComponent<game::Counter>();
    EXPECT_EQ(&game::Counter::Instance(), other.get()) << "the spare woke with none registered";
    engine::destroy(*other);
    game::Counter& made = game::Counter::Instance();
    EXPECT_EQ(made.sceneObject().name(), "Singleton_game::Counter");
    EXPECT_TRUE(made.sceneObject().active());
}

TEST_F(MonoSingletonTest, AFailedAddLogsThrowsAndTriesAgainNextTime) {
    quilltest::LogCapture log;
    EXPECT_THROW(Vanishing::Instance(), engine::MissingObjectError);
    EXPECT_EQ(log.count("创建对象异常：Vanishing"), 1u);
    // The failure is not remembered: the second access makes its own object and throws again,
    // which is why two are counted below.
    EXPECT_THROW(Vanishing::Instance(), engine::MissingObjectError);
    int objects = 0;
    for (const auto& object : player->scenes().objects()) {
        objects += object->name() == "Singleton_Vanishing";
    }
    EXPECT_EQ(objects, 2) << "each access makes an object, left without the component";
}

namespace {
// Kept outside Fragile because the object whose constructor throws is gone, while the count must
// go on to 2.
std::atomic<int> attempts{0};
struct Fragile {
    Fragile() {
        if (++attempts == 1) {
            throw std::runtime_error("first construction fails");
        }
    }
};
}  // namespace

TEST(SingletonTest, AThrowingConstructorStoresNothing) {
    EXPECT_THROW(Singleton<Fragile>::Instance(), std::runtime_error);
    Fragile& made = Singleton<Fragile>::Instance();
    EXPECT_EQ(&Singleton<Fragile>::Instance(), &made);
    EXPECT_EQ(attempts.load(), 2);
}

namespace reentry {
// Its first construction reaches its own instance; later ones do not.
struct SelfReaching {
    static inline int constructions = 0;
    SelfReaching() {
        if (++constructions == 1) {
            // The nested call throws while constructions is 1, and the error leaves this
            // constructor uncaught, so the outer Instance call reports it. The next construction
            // raises the count to 2 and skips the branch.
            Singleton<SelfReaching>::Instance();
        }
    }
};
}  // namespace reentry

TEST(SingletonTest, AConstructorReachingItsOwnInstanceGetsAClearErrorAndStoresNothing) {
    using reentry::SelfReaching;
    try {
        Singleton<SelfReaching>::Instance();
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Singleton<reentry::SelfReaching>::Instance reached again while its instance "
                  "is being made");
    }
    SelfReaching& made = Singleton<SelfReaching>::Instance();
    EXPECT_EQ(&Singleton<SelfReaching>::Instance(), &made);
    EXPECT_EQ(SelfReaching::constructions, 2);
}
