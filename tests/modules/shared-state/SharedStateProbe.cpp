// Built twice, as two code modules with another PROBE_SIDE: each reaches the framework's
// process-wide state from inside a module and reports what it finds in the log.
#include <cstdint>
#include <string>

#include "engine/Delegate.h"
#include "engine/Log.h"
#include "engine/code/ModuleExport.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventManager.h"
#include "foundation/Singleton.h"
#include "launcher/Loading.h"
#include "sdk/core/CoreManager.h"
#include "tests/modules/shared-state/SharedTypes.h"

namespace {

void heard(const std::string& what) {
    engine::Log::info(PROBE_SIDE " heard " + what);
}
void onDispatcher() {
    heard("dispatcher");
}
void onDispatcherText(std::optional<std::string> text) {
    heard("dispatcher text " + text.value_or("(none)"));
}
void onManager() {
    heard("manager");
}
void onManagerInt(int value) {
    heard("manager int " + std::to_string(value));
}
void onManagerPair(std::string text, float value) {
    heard("manager pair " + text + " " + std::to_string(static_cast<int>(value)));
}
void onProgress(int code, const std::string& text) {
    heard("progress " + std::to_string(code) + " " + text);
}

std::string address(const void* p) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

struct SharedStateProbe {
    static void Subscribe() { subscribe(true); }
    static void Unsubscribe() { subscribe(false); }

    static void Publish() {
        EventDispatcher::Dispatch("shared.dispatcher");
        EventDispatcher::Dispatch("shared.dispatcher", std::string("from " PROBE_SIDE));
        EventManager<>::Dispatch("shared.manager");
        EventManager<int>::Dispatch("shared.manager", 7);
        EventManager<std::string, float>::Dispatch("shared.manager", "from " PROBE_SIDE, 2.0f);
    }

    static void TouchSingleton() {
        sharedstate::Tally& tally = Singleton<sharedstate::Tally>::Instance();
        ++tally.touches;
        engine::Log::info(PROBE_SIDE " singleton " + address(&tally));
    }

    // The same member handler as the program's and the other module's: it must compare equal.
    static void BindTally() { EventManager<>::Register("shared.tally", tallyHandler()); }
    static void UnbindTally() { EventManager<>::Unregister("shared.tally", tallyHandler()); }

    // Registers the board, then hides its object, so that only the registration can find it.
    static void MakeBoard() {
        sharedstate::Board& board = sharedstate::Board::Instance();
        board.madeBy = PROBE_SIDE;
        board.sceneObject().setActive(false);
    }

    static void ReportBoard() {
        sharedstate::Board& board = sharedstate::Board::Instance();
        engine::Log::info(PROBE_SIDE " board " + address(&board) + " made by " + board.madeBy);
    }

    static void ReportCore() {
        engine::Log::info(PROBE_SIDE " core " +
                          std::string(Kv::CoreManager::Instance() ? "some" : "none"));
    }

private:
    static engine::Delegate<void()> tallyHandler() {
        return engine::Delegate<void()>::bind<&sharedstate::Tally::touch>(
            &Singleton<sharedstate::Tally>::Instance());
    }

    static void subscribe(bool on) {
        if (on) {
            Loading::LoadingInvoke.add(&onProgress);
        } else {
            Loading::LoadingInvoke.remove(&onProgress);
        }
        EventDispatcher::RegisterEvent("shared.dispatcher", &onDispatcher, on);
        EventDispatcher::RegisterEvent("shared.dispatcher", &onDispatcherText, on);
        if (on) {
            EventManager<>::Register("shared.manager", &onManager);
            EventManager<int>::Register("shared.manager", &onManagerInt);
            EventManager<std::string, float>::Register("shared.manager", &onManagerPair);
        } else {
            EventManager<>::Unregister("shared.manager", &onManager);
            EventManager<int>::Unregister("shared.manager", &onManagerInt);
            EventManager<std::string, float>::Unregister("shared.manager", &onManagerPair);
        }
    }
};

namespace {
engine::ModuleDescription describe() {
    using P = SharedStateProbe;
    return engine::ModuleDescription(
        "Quillmoor.Test.SharedState" PROBE_SIDE,
        {engine::exportType<P>({engine::operation<&P::Subscribe>("Subscribe"),
                                engine::operation<&P::Unsubscribe>("Unsubscribe"),
                                engine::operation<&P::Publish>("Publish"),
                                engine::operation<&P::TouchSingleton>("TouchSingleton"),
                                engine::operation<&P::BindTally>("BindTally"),
                                engine::operation<&P::UnbindTally>("UnbindTally"),
                                engine::operation<&P::MakeBoard>("MakeBoard"),
                                engine::operation<&P::ReportBoard>("ReportBoard"),
                                engine::operation<&P::ReportCore>("ReportCore")})});
}
}  // namespace

ENGINE_EXPORT_CODE_MODULE(describe)
