#include "foundation/EventDispatcher.h"

namespace {

// Created together, in this order, on first use.
struct Tables {
    HandlerTable<void()> mEventList;
    ParamedEventDispatcher<EventDispatcher::Text> mStringEventDispatcher;
    ParamedEventDispatcher<float> mFloatEventDispatcher;
    ParamedEventDispatcher<engine::Vec3> mVector3EventDispatcher;
    ParamedEventDispatcher<bool> mBoolEventDispatcher;
    ParamedEventDispatcher<std::int64_t> mLongEventDispatcher;
};

Tables& tables() {
    static Tables t;
    return t;
}

}  // namespace

void EventDispatcher::RegisterEvent(const Name& name, const engine::Delegate<void()>& callback,
                                    bool register_) {
    if (register_) {
        tables().mEventList.add(name, callback);
    } else {
        tables().mEventList.remove(name, callback);
    }
}

void EventDispatcher::Dispatch(const Name& name) {
    tables().mEventList.dispatch(name);
}
void EventDispatcher::RegisterEvent(const Name& name, const engine::Delegate<void(Text)>& callback,
                                    bool register_) {
    tables().mStringEventDispatcher.RegisterEvent(name, callback, register_);
}

void EventDispatcher::Dispatch(const Name& name, Text value) {
    tables().mStringEventDispatcher.Dispatch(name, std::move(value));
    Dispatch(name);
}

void EventDispatcher::RegisterEvent(const Name& name,
                                    const engine::Delegate<void(engine::Vec3)>& callback,
                                    bool register_) {
    tables().mVector3EventDispatcher.RegisterEvent(name, callback, register_);
}

void EventDispatcher::Dispatch(const Name& name, engine::Vec3 value) {
    tables().mVector3EventDispatcher.Dispatch(name, value);
    Dispatch(name);
}

void EventDispatcher::RegisterEvent(const Name& name, const engine::Delegate<void(bool)>& callback,
                                    bool register_) {
    tables().mBoolEventDispatcher.RegisterEvent(name, callback, register_);
}

void EventDispatcher::Dispatch(const Name& name, bool value) {
    tables().mBoolEventDispatcher.Dispatch(name, value);
    Dispatch(name);
}

void EventDispatcher::RegisterEvent(const Name& name, const engine::Delegate<void(float)>& callback,
                                    bool register_) {
    tables().mFloatEventDispatcher.RegisterEvent(name, callback, register_);
}

void EventDispatcher::Dispatch(const Name& name, float value) {
    tables().mFloatEventDispatcher.Dispatch(name, value);
    Dispatch(name);
}

void EventDispatcher::RegisterEvent(const Name& name,
                                    const engine::Delegate<void(std::int64_t)>& callback,
                                    bool register_) {
    tables().mLongEventDispatcher.RegisterEvent(name, callback, register_);
}

void EventDispatcher::Dispatch(const Name& name, std::int64_t value) {
    tables().mLongEventDispatcher.Dispatch(name, value);
    Dispatch(name);
}
