#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Header fields in the order they arrived; a name may repeat.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the last field named `name` (in any case), which is the one in force when a
// response repeats it; nothing when no field has the name.
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);

}  // namespace engine
