#include "net/Utf8TextHandler.h"

#include "engine/text/CharsetDecoder.h"

namespace net {

std::function<void(std::optional<std::vector<std::uint8_t>>)> utf8TextHandler(
    std::function<void(std::optional<std::string>)> onText) {
    return [onText = std::move(onText)](std::optional<std::vector<std::uint8_t>> bytes) {
        if (!onText) {
            return;
        }
        if (!bytes) {
            onText(std::nullopt);
        } else {
            onText(engine::CharsetDecoder::utf8(*bytes));
        }
    };
}

}  // namespace net
