#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// One file of the code manifest: its plain file name and the MD5 digest text of it as stored.
class HotFileInfo {
public:
    std::string file;
    std::string hash;

    static bool readFields(const nlohmann::json& object, HotFileInfo& record);
};
