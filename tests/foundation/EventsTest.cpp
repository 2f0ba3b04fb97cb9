#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/SceneObject.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventManager.h"
#include "foundation/aaaa.h"
#include "tests/support/TestEnv.h"

namespace {

std::vector<std::string> seen;
using Plain = engine::Delegate<void()>;

Plain record(const std::string& tag) {
    return Plain([tag] { seen.push_back(tag); });
}

class Events : public ::testing::Test {
protected:
    void SetUp() override { seen.clear(); }
    // Each test uses its own names: the hubs are process-wide.
    std::string name(const char* suffix) {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               suffix;
    }
};

TEST_F(Events, HandlerListSemantics) {
    const auto n = name("");
    Plain a = record("a"), b = record("b");
    EventDispatcher::RegisterEvent(n, a, true);
    EventDispatcher::RegisterEvent(n, b, true);
    EventDispatcher::RegisterEvent(n, a, true);
    EventDispatcher::Dispatch(n);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "a"})) << "held twice, in order";
    seen.clear();
    EventDispatcher::RegisterEvent(n, a, false);
    EventDispatcher::Dispatch(n);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"})) << "the last occurrence goes";
    seen.clear();
    EventDispatcher::RegisterEvent(n, Plain::combine(a, b), false);
    EventDispatcher::Dispatch(n);
    EXPECT_TRUE(seen.empty()) << "a combined handler removes its whole sequence";
    EventDispatcher::RegisterEvent(n, b, true);
    EventDispatcher::Dispatch(n);
    EXPECT_EQ(seen, (std::vector<std::string>{"b"})) << "an emptied name takes handlers again";
    EventDispatcher::RegisterEvent(name("never"), a, false);
    EventDispatcher::Dispatch(name("never"));
    EventDispatcher::Dispatch(name("never"), 1.5f);
    EventDispatcher::Dispatch(n + "X");
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Events, ADispatchRunsTheListAsItStoodWhenItBegan) {
    const auto n = name("");
    Plain late = record("late");
    Plain victim = record("victim");
    Plain meddler([&] {
        seen.push_back("meddler");
        EventDispatcher::RegisterEvent(n, late, true);
        EventDispatcher::RegisterEvent(n, victim, false);
    });
    EventDispatcher::RegisterEvent(n, meddler, true);
    EventDispatcher::RegisterEvent(n, victim, true);
    EventDispatcher::Dispatch(n);
    EXPECT_EQ(seen, (std::vector<std::string>{"meddler", "victim"}));
    seen.clear();
    EventDispatcher::RegisterEvent(n, meddler, false);
    EventDispatcher::Dispatch(n);
    EXPECT_EQ(seen, (std::vector<std::string>{"late"}));
}

TEST_F(Events, TypedDispatchRunsItsChannelThenTheParameterlessList) {
    const auto n = name("");
    EventDispatcher::RegisterEvent(n, record("plain"), true);
    EventDispatcher::RegisterEvent(n, engine::Delegate<void(float)>([](float v) {
                                       seen.push_back("float " + std::to_string(v));
                                   }),
                                   true);
    EventDispatcher::RegisterEvent(
        n, engine::Delegate<void(EventDispatcher::Text)>([](EventDispatcher::Text t) {
            seen.push_back(t ? "text " + *t : "text null");
        }),
        true);
    EventDispatcher::RegisterEvent(
        n, engine::Delegate<void(bool)>([](bool) { seen.push_back("bool"); }), true);
    EventDispatcher::Dispatch(n, 2.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"float 2.000000", "plain"}));
    seen.clear();
    EventDispatcher::Dispatch(n, EventDispatcher::Text());
    EventDispatcher::Dispatch(n, static_cast<const char*>(nullptr));
    EventDispatcher::Dispatch(n, "lit");
    EXPECT_EQ(seen, (std::vector<std::string>{"text null", "plain", "text null", "plain",
                                              "text lit", "plain"}));
    seen.clear();
    EventDispatcher::Dispatch(n);
    EXPECT_EQ(seen, (std::vector<std::string>{"plain"})) << "no typed handler";
    seen.clear();
    EventDispatcher::Dispatch(name("other case"), std::int64_t{1});
    EventDispatcher::Dispatch(n + "x", engine::Vec3{});
    EXPECT_TRUE(seen.empty());
}

// What a handler of each channel received, as text.
std::string shown(const EventDispatcher::Text& v) {
    return v ? "\"" + *v + "\"" : "null";
}
std::string shown(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
std::string shown(engine::Vec3 v) {
    return "(" + shown(v.x) + " " + shown(v.y) + " " + shown(v.z) + ")";
}
std::string shown(bool v) {
    return v ? "true" : "false";
}
std::string shown(std::int64_t v) {
    return std::to_string(v);
}

template <class T>
struct ChannelCase {
    const char* channel;
    T value;
    const char* expected;  // the value as a handler must receive it
};

// Handlers a, b, a and a parameterless one under one name: a publication hands each typed handler
// the value, in order, then runs the parameterless list; removing a takes out its last occurrence.
template <class T>
void checkChannel(const std::string& n, const ChannelCase<T>& c) {
    SCOPED_TRACE(c.channel);
    std::vector<std::string> got;
    auto typed = [&got](std::string tag) {
        return engine::Delegate<void(T)>([&got, tag](T v) { got.push_back(tag + " " + shown(v)); });
    };
    const auto a = typed("a");
    const auto b = typed("b");
    EventDispatcher::RegisterEvent(n, a, true);
    EventDispatcher::RegisterEvent(n, b, true);
    EventDispatcher::RegisterEvent(n, a, true);
    EventDispatcher::RegisterEvent(n, Plain([&got] { got.push_back("plain"); }), true);
    const std::string v = c.expected;
    EventDispatcher::Dispatch(n, c.value);
    EXPECT_EQ(got, (std::vector<std::string>{"a " + v, "b " + v, "a " + v, "plain"}));
    got.clear();
    EventDispatcher::RegisterEvent(n, a, false);
    EventDispatcher::Dispatch(n, c.value);
    EXPECT_EQ(got, (std::vector<std::string>{"a " + v, "b " + v, "plain"}));
    got.clear();
    EventDispatcher::RegisterEvent(n, a, false);
    EventDispatcher::RegisterEvent(n, b, false);
    EventDispatcher::Dispatch(n, c.value);
    EXPECT_EQ(got, (std::vector<std::string>{"plain"}));
}

TEST_F(Events, EachTypedChannelHandsOnItsValueAndRemovesTheLastOccurrence) {
    const auto cases = std::make_tuple(
        ChannelCase<EventDispatcher::Text>{"text", std::string("h\xC3\xA9"), "\"h\xC3\xA9\""},
        ChannelCase<EventDispatcher::Text>{"absent text", std::nullopt, "null"},
        ChannelCase<float>{"float", -2.5f, "-2.5"},
        ChannelCase<engine::Vec3>{"vector", engine::Vec3{1.5f, -2, 3}, "(1.5 -2 3)"},
        ChannelCase<bool>{"bool true", true, "true"},
        ChannelCase<bool>{"bool false", false, "false"},
        ChannelCase<std::int64_t>{"64-bit", -(std::int64_t{1} << 40) - 3, "-1099511627779"});
    std::apply([&](const auto&... c) { (checkChannel(name(c.channel), c), ...); }, cases);
}

TEST_F(Events, AnErrorStopsTheRestAndTheParameterlessStep) {
    const auto n = name("");
    engine::Delegate<void(bool)> thrower([](bool) { throw std::runtime_error("handler"); });
    EventDispatcher::RegisterEvent(n, thrower, true);
    EventDispatcher::RegisterEvent(
        n, engine::Delegate<void(bool)>([](bool) { seen.push_back("after"); }), true);
    EventDispatcher::RegisterEvent(n, record("plain"), true);
    EXPECT_THROW(EventDispatcher::Dispatch(n, true), std::runtime_error);
    EXPECT_TRUE(seen.empty());
    EXPECT_THROW(EventDispatcher::Dispatch(n, true), std::runtime_error) << "the whole list again";
}

TEST_F(Events, NamesAreExactAndAbsentNamesAreRefused) {
    EventDispatcher::RegisterEvent(name("Case"), record("upper"), true);
    EventDispatcher::Dispatch(name("case"));
    EXPECT_TRUE(seen.empty());
    EXPECT_THROW(EventDispatcher::RegisterEvent(std::nullopt, record("x"), true),
                 engine::ArgumentError);
    EXPECT_THROW(EventDispatcher::Dispatch(std::nullopt), engine::ArgumentError);
    ParamedEventDispatcher<int> own;
    EXPECT_THROW(own.Dispatch(std::nullopt, 1), engine::ArgumentError);
    EventDispatcher::RegisterEvent(name("absent"), Plain(), true);
    EventDispatcher::Dispatch(name("absent"));
}

// A component whose state a handler reads; counts its own release.
class Listener : public engine::Component {
public:
    static inline int released = 0;
    ~Listener() override { ++released; }

    std::string state = "intact";
    int updates = 0;
    void hear() { seen.push_back(state + " on " + sceneObject().name()); }

protected:
    void update() override { ++updates; }
};

TEST_F(Events, AHandlerKeepsItsDestroyedComponentAliveUntilRemoved) {
    quilltest::TestPlayer player;
    const auto n = name("");
    Listener::released = 0;
    auto object = player->scenes().createObject("listener");
    engine::Ref<Listener> listener = object->addComponent<Listener>();
    Listener* const address = listener.get();
    EventDispatcher::RegisterEvent(n, Plain::bind<&Listener::hear>(address), true);
    player.frames(1);
    EXPECT_EQ(listener->updates, 1);
    engine::destroy(*object);
    player.frames(3);
    EXPECT_FALSE(listener) << "the engine treats it as destroyed";
    EXPECT_EQ(address->updates, 1) << "no hook runs on it any more";
    EXPECT_EQ(Listener::released, 0);
    EventDispatcher::Dispatch(n);
    EXPECT_EQ(seen, std::vector<std::string>{"intact on listener"});
    EventDispatcher::RegisterEvent(n, Plain::bind<&Listener::hear>(address), false);
    EXPECT_EQ(Listener::released, 1) << "removing the handler releases the component";
    seen.clear();
    EventDispatcher::Dispatch(n);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Events, ManagersRefuseAbsentHandlersAndKeepTheirTablesApart) {
    quilltest::LogCapture log;
    const auto n = name("");
    EventManager<>::Register(n, Plain());
    EventManager<int>::Unregister(n, {});
    EXPECT_EQ(log.count("Invlaid Event handler."), 2u);
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 2u);

    Plain first = record("first");
    EventManager<>::Register(n, first);
    EventManager<>::Register(n, record("second"));
    EventManager<int>::Register(n,
                                engine::Delegate<void(int)>([](int v) { seen.push_back("int"); }));
    EventManager<std::string, int>::Register(
        n, engine::Delegate<void(std::string, int)>(
               [](std::string s, int v) { seen.push_back(s + std::to_string(v)); }));
    EventDispatcher::RegisterEvent(n, record("dispatcher"), true);

    EventManager<>::Dispatch(n);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
    seen.clear();
    EventManager<>::Unregister(n, first);
    EventManager<>::Dispatch(n);
    EventManager<std::string, int>::Dispatch(n, "x", 2);
    EventManager<long>::Dispatch(n, 1L);
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "x2"}));
    EventManager<>::Unregister(name("never"), first);
    EXPECT_THROW(EventManager<>::Register(std::nullopt, first), engine::ArgumentError);
    aaaa().Dispatch();
}

}  // namespace
