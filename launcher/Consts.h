#pragma once

#include <optional>
#include <string>

// Process-wide launcher settings, read by the launcher and by the downloaded game code.
class Consts {
public:
    static constexpr const char* BuildVer = "1.0";
    static constexpr const char* ResourceVer = "4";
    static constexpr const char* Platform = "Android";

    // "https://" + the resource host + "/Quillmoor/Android"; the host is built in until the host
    // program sets another.
    static const std::string& ResUrlRoot();
    // Replaces the resource host (a host name or address with an optional port) and resets
    // ResUrlBase to the new root's base. Called at start, before the launcher runs. Throws
    // ArgumentError for anything that could change more of the URL than its host.
    static void SetResourceHost(const std::string& host);
    // ResUrlRoot + "/1.0/4/Android", built on every read.
    static std::string ResUrl();
    // The resource base: ResUrlRoot + "/1.0/4" until the update configuration replaces it.
    static std::string& ResUrlBase();
    static std::optional<std::string>& UpdateConfigJson();
    // The name is kept for the game code (ARCHITECTURE.md, names kept).
    static bool& IsConfigForChanel();
};
