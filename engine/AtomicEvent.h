#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "engine/Delegate.h"

namespace engine {

// An event whose handler list is replaced by a compare-and-exchange loop on every change, so that
// adding and removing never lose a concurrent change and a running dispatch sees a fixed list.
template <class Signature>
class AtomicEvent {
public:
    using Handler = Delegate<Signature>;

    void add(const Handler& handler) {
        update([&](const Handler& current) { return Handler::combine(current, handler); });
    }

    void remove(const Handler& handler) {
        update([&](const Handler& current) { return Handler::remove(current, handler); });
    }

    Handler handlers() const {
        auto current = list_.load(std::memory_order_acquire);
        return current ? *current : Handler();
    }

    template <class... Args>
    void invoke(Args&&... args) const {
        Handler current = handlers();
        if (current) {
            current(std::forward<Args>(args)...);
        }
    }

    explicit operator bool() const { return static_cast<bool>(handlers()); }

private:
    template <class Change>
    void update(Change change) {
        auto current = list_.load(std::memory_order_acquire);
        for (;;) {
            auto next = std::make_shared<const Handler>(change(current ? *current : Handler()));
            if (list_.compare_exchange_weak(current, next, std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
                return;
            }
        }
    }

    std::atomic<std::shared_ptr<const Handler>> list_;
};

}  // namespace engine
