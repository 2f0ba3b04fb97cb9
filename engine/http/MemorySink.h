#pragma once

#include <vector>

#include "engine/http/HttpSink.h"

namespace engine {

// Keeps the body in memory; its text is decoded by the charset the response's content type
// names, else as UTF-8.
class MemorySink : public HttpSink {
public:
    void onResponseStart(long status, const HttpHeaders& headers,
                         std::optional<std::uint64_t> contentLength) override;
    bool onData(const std::uint8_t* data, std::size_t size) override;

    const std::vector<std::uint8_t>& data() const { return body_; }
    std::string text() const;

private:
    std::vector<std::uint8_t> body_;
    std::string charset_;
};

}  // namespace engine
