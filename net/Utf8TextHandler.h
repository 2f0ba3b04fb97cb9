#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace net {

// The handler of a fetched body (its bytes, or nothing when the fetch failed) for a caller that
// wants text: `onText` gets the bytes decoded as UTF-8, or nothing. A blank `onText` is not called.
std::function<void(std::optional<std::vector<std::uint8_t>>)> utf8TextHandler(
    std::function<void(std::optional<std::string>)> onText);

}  // namespace net
