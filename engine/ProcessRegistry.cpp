#include "engine/ProcessRegistry.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, void*, std::less<>> objects;
};

// Never destroyed: modules' code and objects may be used until the very end of the process.
Registry& registry() {
    static Registry* const made = new Registry();
    return *made;
}

// Internal linkage shows in a mangled name as an unnamed namespace ("_GLOBAL__N") or as an "L"
// before the length of a name ("ZL1fvE1L", "ZN1nL1gEvE1M"). A literal template argument of an
// enumeration also reads "L<digit>"; taking it for internal linkage costs only sharing.
bool internalLinkage(std::string_view name) {
    if (name.find("_GLOBAL__N") != std::string_view::npos) {
        return true;
    }
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        const bool afterArgumentStart = i > 0 && name[i - 1] == 'I';
        if (name[i] == 'L' && std::isdigit(static_cast<unsigned char>(name[i + 1])) &&
            !afterArgumentStart) {
            return true;
        }
    }
    return false;
}

}  // namespace

void* ProcessRegistry::find(std::string_view key, Make make) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.objects.find(key);
    if (it == r.objects.end()) {
        it = r.objects.emplace(std::string(key), make()).first;
    }
    return it->second;
}

std::string ProcessRegistry::keyOf(const std::type_info& type) {
    std::string key = type.name();
    if (internalLinkage(key)) {
        key += '@' + std::to_string(reinterpret_cast<std::uintptr_t>(&type));
    }
    return key;
}

}  // namespace engine
