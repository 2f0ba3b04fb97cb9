#pragma once

#include <cstdint>
#include <string>

namespace net {

// The URL with the cache-busting query of the one-shot requests: "&" joins it when the URL holds
// a '?' anywhere, else "?"; the key is "t" and the tick count, the value "t".
std::string cacheBustingUrl(const std::string& url, std::int64_t ticks);

}  // namespace net
