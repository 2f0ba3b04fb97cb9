#pragma once

#include <atomic>
#include <memory>
#include <mutex>

// Base of plain objects that exist once per type, created on first access under a per-type lock
// with a second test inside it. T need not derive from Singleton<T>. The instance lives until the
// process ends.
template <class T>
class Singleton {
public:
    Singleton() = default;

    static T& Instance() {
        // Acquire pairs with the release below: a reader that sees the pointer sees the object.
        if (T* ready = _instance.load(std::memory_order_acquire)) {
            return *ready;
        }
        std::lock_guard<std::mutex> lock(syslock);
        T* current = _instance.load(std::memory_order_relaxed);
        if (current == nullptr) {
            owner() = std::make_unique<T>();
            current = owner().get();
            _instance.store(current, std::memory_order_release);
        }
        return *current;
    }

private:
    static std::unique_ptr<T>& owner() {
        static std::unique_ptr<T> made;
        return made;
    }

    static inline std::atomic<T*> _instance{nullptr};
    static inline std::mutex syslock;
};
