#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Delegate.h"
#include "engine/Vec.h"
#include "foundation/ParamedEventDispatcher.h"

// Process-wide publish/subscribe hub keyed by event name: a parameterless table and typed
// channels. A typed dispatch runs the channel's handlers of the name, then its parameterless ones.
class EventDispatcher {
public:
    using Name = std::optional<std::string>;
    using Text = std::optional<std::string>;

    static void RegisterEvent(const Name& name, const engine::Delegate<void()>& callback,
                              bool register_);
    static void Dispatch(const Name& name);

    static void RegisterEvent(const Name& name, const engine::Delegate<void(Text)>& callback,
                              bool register_);
    static void Dispatch(const Name& name, Text value);

    static void RegisterEvent(const Name& name,
                              const engine::Delegate<void(engine::Vec3)>& callback, bool register_);
    static void Dispatch(const Name& name, engine::Vec3 value);

    static void RegisterEvent(const Name& name, const engine::Delegate<void(bool)>& callback,
                              bool register_);
    static void Dispatch(const Name& name, bool value);

    static void RegisterEvent(const Name& name, const engine::Delegate<void(float)>& callback,
                              bool register_);
    static void Dispatch(const Name& name, float value);

    static void RegisterEvent(const Name& name,
                              const engine::Delegate<void(std::int64_t)>& callback, bool register_);
    static void Dispatch(const Name& name, std::int64_t value);

    // Text literals publish on the text channel, not the bool one; a null pointer is absent text.
    static void Dispatch(const Name& name, const char* value) {
        Dispatch(name, value != nullptr ? Text(value) : Text());
    }
};
