#include "engine/GameCode.h"

#include <exception>

#include "engine/Log.h"

namespace engine::detail {

std::string caughtMessage() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        try {
            return e.what();
        } catch (...) {
            return "unknown error";  // no room for the text
        }
    } catch (...) {
        return "unknown error";
    }
}

void logGameCodeFailure(std::string_view place, std::string_view message) noexcept {
    try {
        std::string line(place);
        line.append(": ").append(message);
        Log::error(line);
    } catch (...) {
        // Out of memory while telling: nothing more can be said.
    }
}

}  // namespace engine::detail
