#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/ProcessRegistry.h"
#include "engine/TypeName.h"
#include "engine/base/Errors.h"

// Base of plain objects that exist once per type, created on first access under a per-type lock
// with a second test inside it. T need not derive from Singleton<T>. The instance lives until the
// process ends, one for the program and every code module.
template <class T>
class Singleton {
public:
    Singleton() = default;

    // A constructor of T that reaches Instance again gets an engine::Error naming T, which reaches
    // the caller of the outer Instance; nothing is stored, so a later access tries again.
    static T& Instance() {
        State& state = engine::processWide<State>();
        // Acquire pairs with the release below: a reader that sees the pointer sees the object.
        if (T* ready = state._instance.load(std::memory_order_acquire)) {
            return *ready;
        }
        // Only this thread stores its own id, so a relaxed read sees it only from inside the
        // construction; there the lock below would wait on itself for ever.
        if (state.constructing.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
            throw engine::Error("Singleton<" + engine::fullTypeName<T>() +
                                ">::Instance reached again while its instance is being made");
        }
        std::lock_guard<std::mutex> lock(state.syslock);
        T* current = state._instance.load(std::memory_order_relaxed);
        if (current == nullptr) {
            const Constructing mark(state);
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
        std::atomic<std::thread::id> constructing{};
    };

    // Marks the thread that runs T's constructor, until it returns or throws.
    class Constructing {
    public:
        explicit Constructing(State& state) : state_(state) {
            state_.constructing.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
        ~Constructing() { state_.constructing.store({}, std::memory_order_relaxed); }
        Constructing(const Constructing&) = delete;
        Constructing& operator=(const Constructing&) = delete;

    private:
        State& state_;
    };
};
