#include "launcher/Consts.h"

#include <string_view>

#include "engine/base/Errors.h"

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

std::string rootFor(std::string_view host) {
    return "https://" + std::string(host) + "/Quillmoor/Android";
}

std::string& root() {
    static std::string text = rootFor(QUILL_RESOURCE_HOST_DEFAULT);
    return text;
}

}  // namespace

const std::string& Consts::ResUrlRoot() {
    return root();
}

void Consts::SetResourceHost(const std::string& host) {
    if (!plainHost(host)) {
        throw engine::ArgumentError("not a host[:port]: " + host);
    }
    root() = rootFor(host);
    ResUrlBase() = root() + "/" + BuildVer + "/" + ResourceVer;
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
