/*
 * Turns the client's sink calls into the overridable script hooks, passing the body on through one
 * fixed buffer that each piece overwrites.
 */
#include "engine/http/ScriptSink.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Errors.h"

namespace engine {

ScriptSink::ScriptSink(std::size_t bufferSize) {
    // With an empty buffer, onData would copy nothing and loop for ever.
    if (bufferSize == 0) {
        throw ArgumentError("ScriptSink: the buffer must hold at least one byte");
    }
    buffer_.resize(bufferSize);
}

void ScriptSink::onResponseStart(long status, const HttpHeaders& headers,
                                 std::optional<std::uint64_t> length) {
    receiveResponse(status, headers);
    if (length) {
        receiveContentLength(*length);
    }
}

bool ScriptSink::onData(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // A 10000-byte chunk with a 4096-byte buffer arrives as 4096, 4096 and 1808 bytes.
        const std::size_t n = std::min(size, buffer_.size());
        std::memcpy(buffer_.data(), data, n);
        if (!receiveData(buffer_.data(), n)) {
            // A reason the hook set itself is kept.
            if (failure().empty()) {
                setFailure("the script sink stopped the transfer");
            }
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void ScriptSink::onDispose() {
    if (!disposed_) {
        disposed_ = true;
        dispose();
    }
}

}  // namespace engine
