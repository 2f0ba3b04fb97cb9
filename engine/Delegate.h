#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/ProcessRegistry.h"
#include "engine/base/Errors.h"

namespace engine {

template <class Signature>
class Delegate;

// A comparable handler: a function, optionally bound to an object, or several of them combined.
// Two single handlers are equal when they are the same function bound to the same object; a
// lambda's identity is its construction, shared by every copy. The invocation list is immutable:
// combining and removing build a new delegate, so a list that is running never changes.
template <class R, class... A>
class Delegate<R(A...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    Delegate(R (*function)(A...)) {
        if (function != nullptr) {
            single(Entry{&callPointer,
                         reinterpret_cast<const void*>(function),
                         reinterpret_cast<const void*>(function),
                         {}});
        }
    }

    // The constraint keeps Delegate itself out, so copies and moves still find their own
    // constructors; the check does not read constraints.
    // NOLINTBEGIN(bugprone-forwarding-reference-overload)
    template <class F>
    requires(!std::same_as<std::decay_t<F>, Delegate> && !std::is_pointer_v<std::decay_t<F>> &&
             std::is_invocable_r_v<R, F&, A...>) Delegate(F&& callable) {
        auto stored = std::make_shared<std::decay_t<F>>(std::forward<F>(callable));
        const void* address = stored.get();
        single(Entry{&callStored<std::decay_t<F>>, address, address, std::move(stored)});
    }
    // NOLINTEND(bugprone-forwarding-reference-overload)

    // A member function bound to an object. An engine object's memory is kept while the handler
    // is held anywhere (a copy, a list, a table), so it runs on intact state also after the
    // engine destroyed the object; any other object must outlive the handler's use.
    template <auto Method, class C>
    static Delegate bind(C* object) {
        std::shared_ptr<void> keep;
        if constexpr (std::is_base_of_v<Object, C>) {
            if (object != nullptr) {
                keep =
                    std::const_pointer_cast<void>(static_cast<const Object*>(object)->keepAlive());
            }
        }
        Delegate d;
        d.single(Entry{&callMember<Method, C>, identity<Method, C>(), object, std::move(keep)});
        return d;
    }

    explicit operator bool() const { return list_ && !list_->empty(); }
    std::size_t size() const { return list_ ? list_->size() : 0; }

    // Each handler of the list on its own, in order (to run them one by one).
    std::vector<Delegate> invocationList() const {
        std::vector<Delegate> out;
        out.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) {
            Delegate d;
            d.single((*list_)[i]);
            out.push_back(std::move(d));
        }
        return out;
    }

    // Runs every handler of the list as it stood when the call began; an error stops the rest.
    R operator()(A... args) const {
        auto list = list_;
        if (!list || list->empty()) {
            throw MissingObjectError("invoked an empty delegate");
        }
        const std::size_t last = list->size() - 1;
        for (std::size_t i = 0; i < last; ++i) {
            (*list)[i].call((*list)[i], args...);
        }
        return (*list)[last].call((*list)[last], args...);
    }

    // Appends all of b's handlers after a's.
    static Delegate combine(const Delegate& a, const Delegate& b) {
        if (!b) {
            return a;
        }
        if (!a) {
            return b;
        }
        auto list = std::make_shared<std::vector<Entry>>(*a.list_);
        list->insert(list->end(), b.list_->begin(), b.list_->end());
        return Delegate(std::move(list));
    }

    // Takes out the last contiguous occurrence of b's whole sequence of handlers.
    static Delegate remove(const Delegate& a, const Delegate& b) {
        if (!a || !b || b.size() > a.size()) {
            return a;
        }
        const auto& from = *a.list_;
        const auto& what = *b.list_;
        for (std::size_t start = from.size() - what.size() + 1; start-- > 0;) {
            bool match = true;
            for (std::size_t k = 0; k < what.size() && match; ++k) {
                match = from[start + k] == what[k];
            }
            if (match) {
                auto list = std::make_shared<std::vector<Entry>>();
                list->reserve(from.size() - what.size());
                list->insert(list->end(), from.begin(), from.begin() + start);
                list->insert(list->end(), from.begin() + start + what.size(), from.end());
                if (list->empty()) {
                    return Delegate();
                }
                return Delegate(std::move(list));
            }
        }
        return a;
    }

    Delegate& operator+=(const Delegate& other) { return *this = combine(*this, other); }
    Delegate& operator-=(const Delegate& other) { return *this = remove(*this, other); }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!((*a.list_)[i] == (*b.list_)[i])) {
                return false;
            }
        }
        return true;
    }

private:
    struct Entry {
        R (*call)(const Entry&, A...) = nullptr;
        const void* function = nullptr;
        const void* target = nullptr;
        std::shared_ptr<void> storage;  // a stored callable, or what keeps a bound object alive
        friend bool operator==(const Entry& x, const Entry& y) {
            return x.function == y.function && x.target == y.target;
        }
    };

    explicit Delegate(std::shared_ptr<std::vector<Entry>> list) : list_(std::move(list)) {}

    void single(Entry entry) {
        list_ = std::make_shared<std::vector<Entry>>(std::vector<Entry>{std::move(entry)});
    }

    static R callPointer(const Entry& e, A... args) {
        return reinterpret_cast<R (*)(A...)>(const_cast<void*>(e.target))(args...);
    }

    template <class F>
    static R callStored(const Entry& e, A... args) {
        return (*static_cast<F*>(e.storage.get()))(args...);
    }

    template <auto Method, class C>
    static R callMember(const Entry& e, A... args) {
        return (static_cast<C*>(const_cast<void*>(e.target))->*Method)(args...);
    }

    // One distinct address per bound method: the identity half of a member handler. It comes
    // from the process registry, keyed by the method's name: a static of this template would
    // be one per module, so the same handler bound in two modules would not compare equal.
    template <auto Method, class C>
    struct MethodTag {};
    template <auto Method, class C>
    static const void* identity() {
        static const void* const tag = &processWide<MethodTag<Method, C>>();
        return tag;
    }

    std::shared_ptr<const std::vector<Entry>> list_;
};

}  // namespace engine
