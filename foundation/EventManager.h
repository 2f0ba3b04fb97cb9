#pragma once

#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/ProcessRegistry.h"
#include "foundation/HandlerTable.h"

// Process-wide tables of handlers keyed by event name, one table per closed type, separate from
// EventDispatcher: EventManager<> for handlers without arguments, EventManager<T> for one argument
// and EventManager<T, T1> for two. An absent handler is refused with an error line, whose text
// ("Invlaid") is kept for the game code (ARCHITECTURE.md, names kept).
template <class... Args>
class EventManager {
    static_assert(sizeof...(Args) <= 2, "EventManager takes at most two argument types");

public:
    using Handler = engine::Delegate<void(Args...)>;
    using Name = std::optional<std::string>;

    static void Unregister(const Name& name, const Handler& handler) {
        if (!handler) {
            engine::Log::error("Invlaid Event handler.");
            return;
        }
        events().remove(name, handler);
    }

    static void Register(const Name& name, const Handler& handler) {
        if (!handler) {
            engine::Log::error("Invlaid Event handler.");
            return;
        }
        events().add(name, handler);
    }

    static void Dispatch(const Name& name, Args... data) { events().dispatch(name, data...); }

private:
    // One table per closed type for the whole process.
    struct Events {
        HandlerTable<void(Args...)> table;
    };
    static HandlerTable<void(Args...)>& events() { return engine::processWide<Events>().table; }
};
