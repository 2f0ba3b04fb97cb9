#include "launcher/Consts.h"

#include <cstdlib>
#include <string_view>

#include "engine/Log.h"

#ifndef QUILL_RESOURCE_HOST_DEFAULT
#define QUILL_RESOURCE_HOST_DEFAULT "res.quillmoor.invalid"
#endif

namespace {

// A host name or address with an optional port: nothing that could change the URL's path,
// query, credentials or scheme.
bool plainHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' || c == '[' ||
                        c == ']';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::string resourceHost() {
    const char* setting = std::getenv("QUILL_RESOURCE_HOST");
    if (setting == nullptr || *setting == '\0') {
        return QUILL_RESOURCE_HOST_DEFAULT;
    }
    if (!plainHost(setting)) {
        engine::Log::error(std::string("QUILL_RESOURCE_HOST is not a host[:port], ignored: ") +
                           setting);
        return QUILL_RESOURCE_HOST_DEFAULT;
    }
    return setting;
}

}  // namespace

const std::string& Consts::ResUrlRoot() {
    static const std::string root = "https://" + resourceHost() + "/Quillmoor/Android";
    return root;
}

std::string Consts::ResUrl() {
    return ResUrlRoot() + "/" + BuildVer + "/" + ResourceVer + "/" + Platform;
}

std::string& Consts::ResUrlBase() {
    static std::string base = ResUrlRoot() + "/" + BuildVer + "/" + ResourceVer;
    return base;
}

std::optional<std::string>& Consts::UpdateConfigJson() {
    static std::optional<std::string> text;
    return text;
}

bool& Consts::IsConfigForChanel() {
    static bool value = false;
    return value;
}
