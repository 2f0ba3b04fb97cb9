#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/Task.h"

namespace engine {

namespace detail {
template <class T>
struct CallbackState {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
};
}  // namespace detail

// The callback that a callback-style operation is handed (see engine::callback). The first call
// delivers the result to the awaiting task and later calls are ignored; copies share one delivery.
// A call after the awaiting task has ended is harmless and goes unheard.
template <class T = void>
class Done {
public:
    Done(std::shared_ptr<detail::CallbackState<T>> state, std::shared_ptr<const void> sender)
        : state_(std::move(state)), sender_(std::move(sender)) {}

    template <class U = T>
    requires(!std::is_void_v<U>) void operator()(std::type_identity_t<U> value) const {
        if (!state_->value) {
            state_->value.emplace(std::move(value));
        }
    }
    void operator()() const requires std::is_void_v<T> {
        if (!state_->value) {
            state_->value.emplace();
        }
    }

private:
    std::shared_ptr<detail::CallbackState<T>> state_;
    // Shared by every copy: once the last one is gone uncalled, no result can come.
    std::shared_ptr<const void> sender_;
};

namespace detail {

template <class T, class Start>
class CallbackAwaiter {
public:
    using Result = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

    explicit CallbackAwaiter(Start start) : start_(std::move(start)) {}

    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        auto sender = std::make_shared<const bool>(true);
        std::weak_ptr<const void> senderAlive = sender;
        start_(Done<T>(state_, std::move(sender)));
        suspendTask(*h.promise().wait, h, TaskWait::Kind::While, 0, [state = state_, senderAlive] {
            return !state->value && !senderAlive.expired();
        });
    }
    Result await_resume() {
        if constexpr (std::is_void_v<T>) {
            return state_->value.has_value();
        } else {
            return std::move(state_->value);
        }
    }

private:
    Start start_;
    std::shared_ptr<CallbackState<T>> state_ = std::make_shared<CallbackState<T>>();
};

}  // namespace detail

// Awaits a callback-style operation from a task: `start(done)` starts it with a Done<T> to call
// back. The task resumes, in a later frame's task pass, once done has been called, with its value
// (true for T = void); or once every copy of done is gone uncalled, with nothing (false), so an
// operation that ends without calling back ends the wait too. An error `start` raises surfaces at
// the await. Ending the task first (its component destroyed or deactivated) leaves the operation
// a done that goes unheard.
template <class T = void, class Start>
detail::CallbackAwaiter<T, Start> callback(Start start) {
    return detail::CallbackAwaiter<T, Start>(std::move(start));
}

}  // namespace engine
