/*
 * Searches from the back and compares lengths first, since strncasecmp is bounded by a string_view
 * that need not end in a null byte.
 */
#include "engine/http/HttpHeaders.h"

#include <strings.h>

namespace engine {

std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name) {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
        if (it->first.size() == name.size() &&
            strncasecmp(it->first.data(), name.data(), name.size()) == 0) {
            return it->second;
        }
    }
    return std::nullopt;
}

}  // namespace engine
