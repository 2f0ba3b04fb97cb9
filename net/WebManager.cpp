#include "net/WebManager.h"

#include "engine/http/HttpRequest.h"
#include "engine/text/CharsetDecoder.h"
#include "net/OneShotGet.h"

void WebManager::GetFile(const std::string& url, BytesCallback onGet) {
    startTask(coGetFile(url, std::move(onGet)));
}

void WebManager::GetTextFile(const std::string& url, TextCallback onGet) {
    startTask(coGetFile(url, [onGet = std::move(onGet)](std::optional<Bytes> bytes) {
        if (!onGet) {
            return;
        }
        if (!bytes) {
            onGet(std::nullopt);
        } else {
            onGet(engine::CharsetDecoder::utf8(*bytes));
        }
    }));
}

// The body is held in memory while it arrives: the caller wants bytes, not a file.
engine::Task<> WebManager::coGetFile(std::string url, BytesCallback onGet) {
    const auto handOver = [&onGet](const engine::MemoryRequest* done) {
        if (onGet) {
            onGet(done ? std::optional(done->data()) : std::nullopt);
        }
    };
    co_await net::oneShotGet(engine::HttpRequest::get(std::move(url)), handOver);
}
