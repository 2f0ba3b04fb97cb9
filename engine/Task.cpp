/*
 * Builds the wait descriptions that tasks suspend on, and records a suspended task's handle
 * together with what it waits for. Nothing is timed or tested here.
 */
#include "engine/Task.h"

namespace engine {

void detail::suspendTask(TaskWait& wait, std::coroutine_handle<> leaf, TaskWait::Kind kind,
                         double seconds, std::function<bool()> condition) {
    wait.kind = kind;
    wait.leaf = leaf;
    wait.seconds = seconds;
    wait.condition = std::move(condition);
}

detail::WaitAwaiter nextFrame() {
    return {TaskWait::Kind::NextFrame, 0, {}};
}
detail::WaitAwaiter waitSeconds(float s) {
    return {TaskWait::Kind::Seconds, s, {}};
}
detail::WaitAwaiter endOfFrame() {
    return {TaskWait::Kind::EndOfFrame, 0, {}};
}
detail::WaitAwaiter waitWhileTrue(std::function<bool()> c) {
    return {TaskWait::Kind::While, 0, std::move(c)};
}
detail::WaitAwaiter waitUntilTrue(std::function<bool()> c) {
    // Waiting until true is waiting while the negation holds, so both share one kind; the lambda
    // owns the condition.
    return {TaskWait::Kind::While, 0, [c = std::move(c)] { return !c(); }};
}

}  // namespace engine
