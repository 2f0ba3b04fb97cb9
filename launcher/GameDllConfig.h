#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "launcher/HotFileInfo.h"

// The code manifest "hot_files.json".
class GameDllConfig {
public:
    bool zip = true;
    std::vector<HotFileInfo> dlls;
    std::vector<HotFileInfo> aots;

    static bool readFields(const nlohmann::json& object, GameDllConfig& record);
};
