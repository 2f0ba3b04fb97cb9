#include "net/CacheBusting.h"

namespace net {

std::string cacheBustingUrl(const std::string& url, std::int64_t ticks) {
    const char* joint = url.find('?') != std::string::npos ? "&" : "?";
    return url + joint + "t" + std::to_string(ticks) + "=t";
}

}  // namespace net
