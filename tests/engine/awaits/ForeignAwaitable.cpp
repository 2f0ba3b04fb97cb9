// Must not build: the task awaits an awaitable of its own, which no pass of the scheduler would
// ever resume.
#include <coroutine>

#include "engine/Task.h"

struct SuspendForever {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

engine::Task<> waitsForever() {
    co_await engine::nextFrame();
    const SuspendForever forever;
    co_await forever;
}
