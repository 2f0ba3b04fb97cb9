#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/base/Errors.h"

namespace engine {

// Identifies a task among those its scheduler runs.
using TaskId = std::uint64_t;

// Why a resumable task is suspended, and which coroutine of its chain resumes next. Transfer
// hands over within the step: the scheduler resumes `leaf` at once. The scheduler stamps `frame`
// and `resumeAt` when the step ends.
struct TaskWait {
    enum class Kind { Running, Transfer, NextFrame, Seconds, EndOfFrame, While, Done };
    Kind kind = Kind::Running;
    double seconds = 0;               // scaled game time to wait, for Seconds
    double resumeAt = 0;              // scaled game time at which Seconds ends
    long long frame = 0;              // frame in which the task suspended
    std::function<bool()> condition;  // For While: stay suspended while it holds
    std::coroutine_handle<> leaf;
};

template <class T = void>
class Task;

namespace detail {

struct WaitAwaiter;
template <class T, class Start>
class CallbackAwaiter;

// What the scheduler can resume: another task, one of the engine's waits, a callback-style
// operation. Any other awaitable would suspend the task with no wait recorded, for ever.
template <class A>
struct IsEngineAwaitable : std::false_type {};
template <class T>
struct IsEngineAwaitable<Task<T>> : std::true_type {};
template <>
struct IsEngineAwaitable<WaitAwaiter> : std::true_type {};
template <class T, class Start>
struct IsEngineAwaitable<CallbackAwaiter<T, Start>> : std::true_type {};

// What every task's promise holds: the wait record of the chain it runs in, the coroutine that
// awaits it, and the error that ended it.
struct TaskPromiseBase {
    TaskWait* wait = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }

    template <class A>
    A&& await_transform(A&& awaitable) noexcept {
        static_assert(IsEngineAwaitable<std::remove_cvref_t<A>>::value,
                      "a task awaits only what its scheduler resumes: an engine::Task, "
                      "engine::nextFrame(), waitSeconds(), endOfFrame(), waitWhileTrue(), "
                      "waitUntilTrue(), an HttpRequest's untilDone(), or engine::callback() "
                      "around a callback-style operation");
        return std::forward<A>(awaitable);
    }

    // The end hands over to the awaiting coroutine; the end of the outermost task tells the
    // scheduler that the task is done.
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            TaskPromiseBase& p = h.promise();
            if (p.continuation) {
                p.wait->leaf = p.continuation;
                p.wait->kind = TaskWait::Kind::Transfer;
            } else {
                p.wait->kind = TaskWait::Kind::Done;
            }
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    void rethrowError() const {
        if (error) {
            std::rethrow_exception(error);
        }
    }
};

template <class T>
struct TaskPromise : TaskPromiseBase {
    std::optional<T> value;

    Task<T> get_return_object();
    void return_value(T v) { value.emplace(std::move(v)); }
    T take() {
        rethrowError();
        return std::move(*value);
    }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
    Task<void> get_return_object();
    void return_void() noexcept {}
    void take() const { rethrowError(); }
};

}  // namespace detail

// A resumable per-frame task: a coroutine that starts when it is first resumed. A component runs
// a Task<> (see Component::startTask); awaiting any Task<T> runs it to its end as part of the
// awaiting task, and the await gives its value or raises its error. A task is awaited once.
// Await into a named value before testing it: GCC 12 miscompiles a co_await in the condition of
// an if or a while (the coroutine traps when resumed). Name a lambda (or a braced aggregate)
// before awaiting what it is handed to: GCC 12 destroys such a temporary of a co_await operand
// twice, its captures with it, whether the task resumes there or is stopped there. What a call
// returns or a constructor makes is destroyed once.
//
// An await and an end suspend the coroutine and name the next one to run; the scheduler resumes
// that one from its own loop. Returning the handle from await_suspend would leave the stack to
// the compiler's tail calls, which some builds (sanitizers, no optimisation) do not make: there,
// a deep chain of awaits would overflow the stack.
template <class T>
class [[nodiscard]] Task {
    static_assert(!std::is_reference_v<T>, "a task returns a value, not a reference");

public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle handle() const { return handle_; }

    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        void await_suspend(std::coroutine_handle<P> parent) noexcept {
            TaskWait* wait = parent.promise().wait;
            child.promise().wait = wait;
            child.promise().continuation = parent;
            wait->leaf = child;
            wait->kind = TaskWait::Kind::Transfer;
        }
        T await_resume() const {
            if (!child) {
                throw ArgumentError("awaited an empty task");
            }
            return child.promise().take();
        }
    };
    Awaiter operator co_await() const noexcept { return Awaiter{handle_}; }

private:
    void reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

namespace detail {

template <class T>
Task<T> TaskPromise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

// Records why the task chain that `leaf` runs in is suspended; the scheduler resumes `leaf` once
// the wait is over.
void suspendTask(TaskWait& wait, std::coroutine_handle<> leaf, TaskWait::Kind kind,
                 double seconds = 0, std::function<bool()> condition = {});

struct WaitAwaiter {
    TaskWait::Kind kind;
    double seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        suspendTask(*h.promise().wait, h, kind, seconds, std::move(condition));
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

// The suspension points of a task.
detail::WaitAwaiter nextFrame();
detail::WaitAwaiter waitSeconds(float seconds);  // scaled game time
detail::WaitAwaiter endOfFrame();
detail::WaitAwaiter waitWhileTrue(std::function<bool()> condition);
detail::WaitAwaiter waitUntilTrue(std::function<bool()> condition);

}  // namespace engine
