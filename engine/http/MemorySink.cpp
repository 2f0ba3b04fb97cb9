/*
 * Collects the body as raw bytes and notes the charset when the response starts; decoding happens
 * anew at each text() call.
 */
#include "engine/http/MemorySink.h"

#include "engine/text/CharsetDecoder.h"

namespace engine {

void MemorySink::onResponseStart(long, const HttpHeaders& headers,
                                 std::optional<std::uint64_t> contentLength) {
    // Drops what an earlier response left if the sink is used again.
    body_.clear();
    const auto contentType = findHeader(headers, "Content-Type");
    charset_ = contentType ? CharsetDecoder::charsetOf(*contentType) : "";
    // Reserve a sane amount only: the announced length comes from the peer.
    if (contentLength && *contentLength <= (std::uint64_t{64} << 20)) {
        // Larger bodies, above 64 MiB, still arrive whole; the vector grows as pieces come.
        body_.reserve(static_cast<std::size_t>(*contentLength));
    }
}

bool MemorySink::onData(const std::uint8_t* data, std::size_t size) {
    body_.insert(body_.end(), data, data + size);
    return true;
}

std::string MemorySink::text() const {
    return CharsetDecoder::decode(body_, charset_);
}

}  // namespace engine
