#pragma once

#include <string>

namespace engine {

// The current player's folders.
struct Paths {
    static std::string persistentDataPath();
    static std::string temporaryCachePath();
    static std::string readOnlyDataPath();
};

}  // namespace engine
