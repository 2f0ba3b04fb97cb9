// Two code modules built as modules/ builds them (hidden visibility, symbols bound inside each)
// and the program reach one and the same process-wide state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/code/CodeRuntime.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventManager.h"
#include "foundation/Singleton.h"
#include "launcher/Loading.h"
#include "sdk/core/CoreManager.h"
#include "tests/engine/code/ModuleFiles.h"
#include "tests/modules/shared-state/SharedTypes.h"
#include "tests/support/TestEnv.h"

namespace {

class Probe {
public:
    explicit Probe(const char* path)
        : module_(engine::CodeRuntime::loadModule(quilltest::readModule(path))) {}

    void run(const std::string& operation) const {
        auto type = module_.findType("SharedStateProbe");
        ASSERT_TRUE(type);
        auto method = type->findMethod(operation);
        ASSERT_TRUE(method) << operation;
        method->invoke();
    }

private:
    engine::CodeModule module_;
};

std::string address(const void* p) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(p));
}

void publishFromTheProgram() {
    EventDispatcher::Dispatch("shared.dispatcher");
    EventDispatcher::Dispatch("shared.dispatcher", std::string("from the program"));
    EventManager<>::Dispatch("shared.manager");
    EventManager<int>::Dispatch("shared.manager", 7);
    EventManager<std::string, float>::Dispatch("shared.manager", "from the program", 2.0f);
    Loading::LoadingInvoke.invoke(3, "1/2");
}

std::vector<std::string> heardByA(const std::string& publisher) {
    std::vector<std::string> lines = {
        "A heard dispatcher",    "A heard dispatcher text from " + publisher,
        "A heard dispatcher",    "A heard manager",
        "A heard manager int 7", "A heard manager pair from " + publisher + " 2"};
    if (publisher == "the program") {
        lines.push_back("A heard progress 3 1/2");
    }
    return lines;
}

class SharedStateTest : public ::testing::Test {
protected:
    void TearDown() override { Kv::CoreManager::resetForTests(); }

    quilltest::TestPlayer player;
    Probe a{QUILL_TEST_SHARED_STATE_A};
    Probe b{QUILL_TEST_SHARED_STATE_B};
};

TEST_F(SharedStateTest, HubNamesRegisteredInOneModuleHearTheOtherAndTheProgram) {
    a.run("Subscribe");
    {
        quilltest::LogCapture log;
        b.run("Publish");
        EXPECT_EQ(log.texts(), heardByA("B"));
    }
    {
        quilltest::LogCapture log;
        publishFromTheProgram();
        EXPECT_EQ(log.texts(), heardByA("the program"));
    }
    // Removed from the other module: the handlers are the same ones, so nothing hears any more.
    a.run("Unsubscribe");
    quilltest::LogCapture log;
    b.run("Publish");
    publishFromTheProgram();
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(SharedStateTest, ASingletonHasOneAddressEverywhere) {
    sharedstate::Tally& tally = Singleton<sharedstate::Tally>::Instance();
    quilltest::LogCapture log;
    a.run("TouchSingleton");
    b.run("TouchSingleton");
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"A singleton " + address(&tally),
                                                     "B singleton " + address(&tally)}));
    EXPECT_EQ(tally.touches, 2);
}

TEST_F(SharedStateTest, AMemberHandlerBoundInOneModuleIsRemovedByTheOtherAndTheProgram) {
    sharedstate::Tally& tally = Singleton<sharedstate::Tally>::Instance();
    const auto handler = engine::Delegate<void()>::bind<&sharedstate::Tally::touch>(&tally);
    tally.touches = 0;
    a.run("BindTally");
    b.run("UnbindTally");
    EventManager<>::Dispatch("shared.tally");
    EventManager<>::Register("shared.tally", handler);
    a.run("UnbindTally");
    EventManager<>::Dispatch("shared.tally");
    b.run("BindTally");
    EventManager<>::Unregister("shared.tally", handler);
    EventManager<>::Dispatch("shared.tally");
    EXPECT_EQ(tally.touches, 0);
}

TEST_F(SharedStateTest, AMonoSingletonRegisteredInOneModuleIsTheOneTheOtherGets) {
    // A hides the board's object, so B could not find it by searching the scenes: only the
    // registration leads there.
    a.run("MakeBoard");
    quilltest::LogCapture log;
    b.run("ReportBoard");
    sharedstate::Board& board = sharedstate::Board::Instance();
    EXPECT_EQ(log.texts(), std::vector<std::string>{"B board " + address(&board) + " made by A"});
    EXPECT_EQ(board.madeBy, "A");
    int boards = 0;
    for (const auto& object : player->scenes().objects()) {
        boards += object->name() == "Singleton_sharedstate::Board";
    }
    EXPECT_EQ(boards, 1);
}

TEST_F(SharedStateTest, ABridgeManagerDestroyedInTheProgramIsNoneInTheModules) {
    auto core = Kv::CoreManager::Instance();
    ASSERT_TRUE(core);
    engine::destroy(*core);
    quilltest::LogCapture log;
    a.run("ReportCore");
    b.run("ReportCore");
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"A core none", "B core none"}));
    EXPECT_FALSE(Kv::CoreManager::Instance());
}

}  // namespace
