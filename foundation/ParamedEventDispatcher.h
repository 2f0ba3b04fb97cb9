#pragma once

#include <optional>
#include <string>

#include "foundation/HandlerTable.h"

// A name-keyed table of one-argument handler lists.
template <class T>
class ParamedEventDispatcher {
public:
    using Handler = engine::Delegate<void(T)>;

    ParamedEventDispatcher() = default;

    // Adds (register_ true) or removes (false) callback under name.
    void RegisterEvent(const std::optional<std::string>& name, const Handler& callback,
                       bool register_) {
        if (register_) {
            mEventList.add(name, callback);
        } else {
            mEventList.remove(name, callback);
        }
    }

    void Dispatch(const std::optional<std::string>& name, T value) {
        mEventList.dispatch(name, value);
    }

private:
    HandlerTable<void(T)> mEventList;
};
