#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/ProcessRegistry.h"

// Base of plain objects that exist once per type, created on first access under a per-type lock
// with a second test inside it. T need not derive from Singleton<T>. The instance lives until the
// process ends, one for the program and every code module.
template <class T>
class Singleton {
public:
    Singleton() = default;

    static T& Instance() {
        State& state = engine::processWide<State>();
        // Acquire pairs with the release below: a reader that sees the pointer sees the object.
        if (T* ready = state._instance.load(std::memory_order_acquire)) {
            return *ready;
        }
        std::lock_guard<std::mutex> lock(state.syslock);
        T* current = state._instance.load(std::memory_order_relaxed);
        if (current == nullptr) {
            state.owner = std::make_unique<T>();
            current = state.owner.get();
            state._instance.store(current, std::memory_order_release);
        }
        return *current;
    }

private:
    struct State {
        std::atomic<T*> _instance{nullptr};
        std::mutex syslock;
        std::unique_ptr<T> owner;
    };
};
