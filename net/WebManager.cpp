#include "net/WebManager.h"

#include "engine/http/HttpRequest.h"
#include "net/OneShotGet.h"
#include "net/Utf8TextHandler.h"

void WebManager::GetFile(const std::string& url, BytesCallback onGet) {
    startTask(coGetFile(url, std::move(onGet)));
}

void WebManager::GetTextFile(const std::string& url, TextCallback onGet) {
    startTask(coGetFile(url, net::utf8TextHandler(std::move(onGet))));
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
