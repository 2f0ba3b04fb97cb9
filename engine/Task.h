#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// Why a resumable task is suspended, and which coroutine of its chain resumes next.
struct TaskWait {
    enum class Kind { Running, NextFrame, Seconds, EndOfFrame, While, Done };
    Kind kind = Kind::Running;
    double resumeAt = 0;              // scaled game time, for Seconds
    long long frame = 0;              // frame in which the task suspended
    std::function<bool()> condition;  // For While: stay suspended while it holds
    std::coroutine_handle<> leaf;
};

// A resumable per-frame task: a coroutine that a component runs. Awaiting another Task runs it
// to its end as part of this one; its errors surface at the await.
class Task {
public:
    struct promise_type {
        TaskWait* wait = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    p.wait->leaf = p.continuation;
                    return p.continuation;
                }
                p.wait->kind = TaskWait::Kind::Done;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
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
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle handle() const { return handle_; }

    // Awaiting a task runs it inside the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().wait = parent.promise().wait;
            child.promise().continuation = parent;
            child.promise().wait->leaf = child;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) {
                std::rethrow_exception(child.promise().error);
            }
        }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }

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
struct WaitAwaiter {
    TaskWait::Kind kind;
    double seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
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
