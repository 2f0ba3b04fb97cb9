#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
// Inside a catch block: the message of the exception being handled, "unknown error" for a value
// that is no std::exception.
std::string caughtMessage() noexcept;
// "<place>: <message>" at error level; never throws.
void logGameCodeFailure(std::string_view place, std::string_view message) noexcept;
}  // namespace detail

// Runs code that is not the framework's own (game code, handlers, callbacks) on behalf of the
// frame. Whatever it throws stays here, an engine error, any std::exception or a value of any
// other type: it is logged once at error level as "<place>: <message>" and its message comes
// back; nothing comes back when the code returned. `place` is text, or a function that makes the
// text, which then runs only on a failure.
template <class Place, class Code>
std::optional<std::string> runGameCode(const Place& place, Code&& code) noexcept {
    try {
        std::forward<Code>(code)();
        return std::nullopt;
    } catch (...) {
        std::string message = detail::caughtMessage();
        try {
            if constexpr (std::is_invocable_v<const Place&>) {
                detail::logGameCodeFailure(place(), message);
            } else {
                detail::logGameCodeFailure(place, message);
            }
        } catch (...) {
            // Making the place's text failed; the failure itself is already contained.
        }
        return message;
    }
}

// Runs each handler of a handler list on its own (`handlers` has an invocationList()), so that
// one that throws keeps none of the others from running.
template <class Place, class Handlers, class... Args>
void runEachGameHandler(const Place& place, const Handlers& handlers, const Args&... args) {
    for (const auto& handler : handlers.invocationList()) {
        runGameCode(place, [&] { handler(args...); });
    }
}

}  // namespace engine
