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

bool digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Internal linkage shows in a mangled name as an unnamed namespace ("_GLOBAL__N") or as the
// marker "L" before the name of a function or variable ("ZL1fvE1X", "ZN1nL1fEvE1X": a class
// local to a static function). The walk skips identifiers by their length, so that an "L" inside
// one ("7LEVEL10") is not taken for the marker, and literals ("Li5E", the enumerator "L1E0E").
bool internalLinkage(std::string_view name) {
    if (name.find("_GLOBAL__N") != std::string_view::npos) {
        return true;
    }
    const std::size_t n = name.size();
    const auto skipIdentifier = [&](std::size_t i) {
        std::size_t length = 0;
        while (i < n && digit(name[i])) {
            length = length * 10 + static_cast<std::size_t>(name[i++] - '0');
        }
        return i + length;
    };
    for (std::size_t i = 0; i < n;) {
        const char c = name[i];
        if (digit(c)) {
            i = skipIdentifier(i);
        } else if (c == 'L' && i + 1 < n && digit(name[i + 1])) {
            // The marker, or a literal of an enumeration: L <its name> <value> E.
            const std::size_t after = skipIdentifier(i + 1);
            const std::size_t value = after < n && name[after] == 'n' ? after + 1 : after;
            std::size_t end = value;
            while (end < n && digit(name[end])) {
                ++end;
            }
            if (end == value || end >= n || name[end] != 'E') {
                return true;
            }
            i = end + 1;
        } else if (c == 'L' && i + 1 < n && std::islower(static_cast<unsigned char>(name[i + 1]))) {
            // A literal of a built-in type: L <type code> <value> E.
            i += 2;
            while (i < n && name[i] != 'E') {
                ++i;
            }
        } else if (c == 'S' || c == 'T' || c == 'A') {
            // A substitution, a template parameter or an array bound: digits that name nothing.
            ++i;
            while (i < n && (digit(name[i]) || std::isupper(static_cast<unsigned char>(name[i])))) {
                ++i;
            }
        } else {
            ++i;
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
