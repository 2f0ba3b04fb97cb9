#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "launcher/HotFileInfo.h"

class HotBundleList {
public:
    std::vector<HotFileInfo> files;

    static bool readFields(const nlohmann::json& object, HotBundleList& record);
};
