#pragma once

#include "engine/http/HttpSink.h"

namespace engine {

// A sink for game code: the body arrives through overridable hooks, in pieces no larger than the
// buffer it was made with, each copied into that buffer. Holds no body in memory.
class ScriptSink : public HttpSink {
public:
    explicit ScriptSink(std::size_t bufferSize);

protected:
    // The final response's status and headers, before its length and its first chunk.
    virtual void receiveResponse(long status, const HttpHeaders& headers) {}
    // The length of the body to come, as announced by the server.
    virtual void receiveContentLength(std::uint64_t length) {}
    // `length` bytes at the start of the buffer; false stops the transfer.
    virtual bool receiveData(const std::uint8_t* data, std::size_t length) { return true; }
    virtual void completeContent() {}
    virtual void dispose() {}

    const std::vector<std::uint8_t>& buffer() const { return buffer_; }

private:
    void onResponseStart(long status, const HttpHeaders& headers,
                         std::optional<std::uint64_t> contentLength) final;
    bool onData(const std::uint8_t* data, std::size_t size) final;
    void onComplete() final { completeContent(); }
    void onDispose() final;

    std::vector<std::uint8_t> buffer_;
    bool disposed_ = false;
};

}  // namespace engine
