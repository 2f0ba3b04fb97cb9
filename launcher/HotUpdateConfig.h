#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The per-channel update configuration.
class HotUpdateConfig {
public:
    std::optional<std::string> release_path;
    std::optional<std::string> debug_path;
    // The name (and JSON key) is kept for the game code (ARCHITECTURE.md, names kept).
    bool config_chanel = false;
    bool isDebug = false;

    const std::optional<std::string>& release_url() const { return release_path; }
    const std::optional<std::string>& debug_url() const { return debug_path; }

    // Sets each path that is absent, empty or white space to the current resource base.
    void Reject();

    static bool readFields(const nlohmann::json& object, HotUpdateConfig& record);
};
