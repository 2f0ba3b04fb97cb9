#pragma once

#include <optional>
#include <string>

// Process-wide launcher settings, read by the launcher and by the downloaded game code.
class Consts {
public:
    static constexpr const char* BuildVer = "1.0";
    static constexpr const char* ResourceVer = "4";
    static constexpr const char* Platform = "Android";

    // "https://" + the resource host + "/Quillmoor/Android"; the host is a build setting that the
    // setting QUILL_RESOURCE_HOST (host and optional port) replaces, read once.
    static const std::string& ResUrlRoot();
    // ResUrlRoot + "/1.0/4/Android", built on every read.
    static std::string ResUrl();
    // The resource base: ResUrlRoot + "/1.0/4" until the update configuration replaces it.
    static std::string& ResUrlBase();
    static std::optional<std::string>& UpdateConfigJson();
    static bool& IsConfigForChanel();
};
