#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text helpers of the launcher's switch handling; they work on 16-bit units, as the game code's
// strings do.

// Absent, empty or only white space.
bool isBlank(const std::optional<std::string>& text);
// True when one entry of the list (entries split at every "," and line feed, each trimmed of
// white space) equals `id`, ignoring case by the culture-free simple upper-case mapping of each
// 16-bit unit. An absent id matches nothing; an empty entry matches an empty id.
bool listNames(const std::optional<std::string>& list, const std::optional<std::string>& id);
