#pragma once

#include <filesystem>

namespace engine {

// The app's folder roots. The host chooses them (per-user defaults on a desktop), so tests give
// each case folders of its own.
struct Folders {
    std::filesystem::path persistentData;
    std::filesystem::path temporaryCache;
    std::filesystem::path readOnlyData;
};

}  // namespace engine
