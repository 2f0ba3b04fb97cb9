#pragma once

#include <memory>
#include <type_traits>

#include "engine/Object.h"
#include "engine/base/Errors.h"

namespace engine {

// A weak handle to a scene object or component: tests false once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target != nullptr) {
            life_ = static_cast<const Object*>(target)->lifeToken();
        }
    }
    Ref(T& target) : Ref(&target) {}

    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return life_.expired() ? nullptr : target_; }
    explicit operator bool() const { return get() != nullptr; }

    T* operator->() const { return &operator*(); }
    T& operator*() const {
        T* target = get();
        if (target == nullptr) {
            throw MissingObjectError("the referenced object is missing or destroyed");
        }
        return *target;
    }

    // Identity of the target, also after it has died.
    T* address() const { return target_; }

    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return a.get() == b.get();
    }

private:
    T* target_ = nullptr;
    std::weak_ptr<void> life_;
};

template <class T>
Ref(T*) -> Ref<T>;

}  // namespace engine
