#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/Delegate.h"
#include "engine/base/Errors.h"

// A table from event name to handler list. Each change stores a new list under the name; a
// dispatch runs the list as it stood when it began. Names are never removed.
template <class Signature>
class HandlerTable {
public:
    using Handler = engine::Delegate<Signature>;
    using Name = std::optional<std::string>;

    void add(const Name& name, const Handler& handler) {
        const std::string& key = require(name);
        auto it = lists_.find(key);
        if (it != lists_.end()) {
            it->second = Handler::combine(it->second, handler);
        } else {
            lists_.emplace(key, handler);
        }
    }

    void remove(const Name& name, const Handler& handler) {
        auto it = lists_.find(require(name));
        if (it != lists_.end()) {
            it->second = Handler::remove(it->second, handler);
        }
    }

    template <class... Args>
    void dispatch(const Name& name, Args&&... args) const {
        auto it = lists_.find(require(name));
        if (it == lists_.end()) {
            return;
        }
        const Handler handlers = it->second;
        if (handlers) {
            handlers(std::forward<Args>(args)...);
        }
    }

    static const std::string& require(const Name& name) {
        if (!name) {
            throw engine::ArgumentError("event name is null");
        }
        return *name;
    }

private:
    std::unordered_map<std::string, Handler> lists_;
};
